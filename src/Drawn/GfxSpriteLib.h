// The sprite library with frames: reads the sprite files (data/obj/*.bcf; entry 0 the name, 1 the
// description, 2 the frame container) into definitions whose frames are surfaces, and gives every
// instance an animation object over its definition's frames, one sequence per animation.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Grob/Anim.h"
#include "Grob/Grob.h"
#include "Model/SpriteLib.h"

namespace corv {

// A definition's frames: the frame container, as surfaces (or, when read without a display, as
// checked graphic objects only).
class GfxFrames : public SpriteFrames {
public:
    int Count() const override { return count; }
    OSGFX* Frame(int index) const { return surfaces ? surfaces->GetSurface(index) : nullptr; }
    FCFLIB_GFX* Container() const { return surfaces.get(); }

    int count = 0;
    std::unique_ptr<FCFLIB_GFX> surfaces;
};

// What a sprite file holds, read and checked; frames as surfaces only with makeSurfaces.
struct SPRITEFILE {
    std::string name; // entry 0
    std::unique_ptr<SPRITEDEF> def;
};
// Reads a sprite file's bytes. False with the reason when the container, its description or its
// frame container cannot be read, an entry of the frame container is no graphic object, or an
// animation lies outside the frames.
bool ReadSpriteFile(const void* image, int32_t size, bool makeSurfaces, SPRITEFILE& out, std::string* why);

class GFXSPRITELIB : public SPRITELIB {
public:
    GFXSPRITELIB() = default;
    ~GFXSPRITELIB() override;
    // Loads every *.bcf file of the directory, in name order (so the first of two files with the
    // same ID is always the same one). A file that cannot be read is refused with a logged
    // reason and the others are still loaded; the result (and IsValid) is false then.
    bool LoadSprites(const char* directory);
    // The same on a worker thread: the program goes on (the main menu needs no sprite), and the
    // library waits for the worker the first time a definition or an instance is asked for (the
    // reasons of files refused are logged then, followed by `failed` when given).
    void LoadSpritesInBackground(const char* directory, std::string failed = {});
    bool LoadSpriteFile(const char* path, std::string* why);
    bool StillLoading() const override;
    // Frame index of the definition's frame container; null when there is none.
    OSGFX* GetFrame(int id, int index) const;
    // Where the instances draw (null: the display's draw surface).
    void SetDrawTarget(OSGFX* target) { target_ = target; }
    OSGFX* DrawTarget() const { return target_; }

protected:
    std::unique_ptr<SpriteAnimation> MakeAnimation(const SPRITEDEF& def) override;

private:
    struct Files;
    struct Background;
    static void ReadFiles(const std::string& directory, Files& out, const std::atomic<bool>* stop);
    // takes the definitions read over and logs the files refused; false when one was
    bool TakeOver(Files& files);
    OSGFX* target_ = nullptr;
    std::shared_ptr<Background> background_; // while the worker reads
};

// How much larger than its overview picture a marked goal object is shown in the overview.
constexpr float kMarkerScale = 1.6f;

// The marker picture of a frame: the frame reduced by scale (each pixel the mean colour of the
// opaque pixels under it, a little lighter, opaque where they cover three fifths of it) with a one-pixel rim
// of warm light around it; its offsets are the frame's, scaled about (footX, footY) of the drawing point, and
// moved by the rim. Null without a display or when a surface cannot be made.
std::unique_ptr<OSGFX> MakeMarkerPicture(OSGFX& frame, float scale, int footX, int footY);

// An instance's frames on the animation object of the graphics library. With the variant flag
// (a marked goal object in the overview) a frame is drawn as its marker picture: a close-up frame
// reduced to kMarkerScale times the overview's size about the definition's close-up foot point,
// an overview frame enlarged by nothing but its rim.
class FrameAnimation : public SpriteAnimation {
public:
    FrameAnimation(const SPRITEDEF& def, const GFXSPRITELIB& lib);
    void SelectSequence(int sequence, uint32_t now) override;
    int CurrentSequence() const override { return sequence_; }
    void SetVariant(bool on) override { variant_ = on; }
    bool Variant() const { return variant_; }
    bool IsFinished(uint32_t now) const override;
    void Draw(int x, int y, uint32_t now) override;
    OSGFX_ANIM& Anim() { return anim_; }
    // Whether the frame drawn last covers the point (x, y) of the surface it was drawn on: a
    // picture pixel that is not transparent lies within `slack` pixels of it. False before the
    // first draw.
    bool Covers(int x, int y, int slack) const;
    // The rectangle of the frame drawn last on its surface; false before the first draw.
    bool DrawnRect(int& x, int& y, int& width, int& height) const;

private:
    void DrawMarker(int x, int y);

    const GFXSPRITELIB& lib_;
    const SPRITEDEF& def_;
    std::map<const OSGFX*, std::unique_ptr<OSGFX>> markers_; // marker picture of each frame shown
    OSGFX_ANIM anim_;
    std::vector<int32_t> ids_; // animation object sequence of each animation
    int sequence_ = -1;
    bool variant_ = false;
    OSGFX* drawnFrame_ = nullptr; // the frame drawn last (one of the definition's frames)
    int16_t drawnX_ = 0, drawnY_ = 0;
};

} // namespace corv
