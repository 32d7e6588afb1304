// Animation objects: OSGFX_ANIM plays frame sequences (OANIM) at a position on a target surface.
// Each sequence is an ordered list of frame surfaces with its own frame delay and play mode
// (looping, backwards, ping-pong); one sequence is current at a time. Frames advance by the time
// of the process-wide game clock (GameClock(), Base/Timer.h), so animations stand still while the
// game clock is paused.
//
// Finished: a sequence is finished when it does not loop and has shown its final frame for that
// frame's full delay. In play-state terms: the current sequence is not looping, it is enabled,
// and either it has stopped (Advance ran it off its end, or off its start for backwards and
// ping-pong sequences), or its next step is due and that step would stop it, or it has a single
// frame and that frame has been shown for one delay. An object without a current sequence (or
// whose sequence has no frames) has nothing to show and counts as finished; a looping or disabled
// sequence never finishes. OSGFX_ANIM::Finished() is the one test for this; the one-shot effects,
// the ceremony and the sprite states use it.
#pragma once

#include "Containers/Pfid.h"
#include "Gfx/Osgfx.h"
#include "Grob/Grob.h"

#include <cstdint>

constexpr uint32_t OANIM_DEFAULT_DELAY = 50;

enum : int32_t {
    OANIM_FORWARD = 0,
    OANIM_BACKWARD = 1,
    OANIM_STOPPED = 2,
};

struct OANIM {
    OSGFX** frames = nullptr;
    bool ownsFrames = false;
    char* name = nullptr; // the container path the frames were copied from (owned), or null
    int32_t count = 0;
    uint32_t delay = OANIM_DEFAULT_DELAY; // ms per frame
    bool enabled = true;
    bool useAnchor = false;
    bool loop = true;
    bool backwards = false;
    bool pingPong = false;
};

class OSGFX_ANIM {
public:
    // Empty; the target is the display's draw surface (null without a display).
    OSGFX_ANIM();
    ~OSGFX_ANIM();
    OSGFX_ANIM(const OSGFX_ANIM&) = delete;
    OSGFX_ANIM& operator=(const OSGFX_ANIM&) = delete;

    // A new sequence of private copies of entries first … first + count - 1 of the container file
    // (the whole file when first or count is negative). The id, or -1 (logged): the file cannot be
    // read, the range lies outside its entries, an entry of it is no usable picture, or it has no
    // frames. The first sequence added becomes current.
    int32_t AddAnimationSet(const char* path, int32_t first, int32_t count);
    // A new sequence of the surfaces first … first + count - 1 of a loaded container (all when
    // first or count is negative); the container keeps them and must outlive the sequence. -1 when
    // the range holds no frames or a frame of it is missing.
    int32_t AddSequence(FCFLIB_GFX* container, int32_t first, int32_t count);

    // Makes sequence id current (nothing when it already is): its first frame (the last for a
    // backwards sequence), the next frame due one delay from now. An unknown id leaves none current.
    void SelectSequence(int32_t id);
    // Moves the current sequence on by the frames that are due (several when called late). True
    // when a step was due (also for a stopped sequence, whose frame stays).
    bool Advance();
    // Advance when asked, then copies the current frame onto the target (clipped, black
    // transparent) at the position (plus the frame's offsets, minus its anchor with useAnchor).
    // The copy's result; 0 when there is nothing to draw.
    int16_t Draw(bool advance);
    OSGFX* GetCurrentFrame() const;
    // See the header comment.
    bool Finished() const;

    // For the current sequence id: frame = count × fraction (truncated, limited to the frames),
    // next frame due one delay from now. Nothing for another id.
    void SetFrameFraction(int32_t id, float fraction);
    // Members of sequence id; nothing for an unknown id. They take effect at the next Advance or
    // SelectSequence. A delay of 0 counts as 1 ms.
    void SetDelay(int32_t id, uint32_t ms);
    void SetUseAnchor(int32_t id, bool on);
    void SetLoop(int32_t id, bool on);
    void SetBackwards(int32_t id, bool on);
    void SetPingPong(int32_t id, bool on);
    void SetEnabled(int32_t id, bool on);
    void SetPosition(int16_t px, int16_t py) {
        x = px;
        y = py;
    }
    void SetTarget(OSGFX* t) { target = t; }
    // Destroys every sequence (with owned frames and names) and empties the id table.
    void RemoveAll();

    OANIM* GetSequence(int32_t id) const { return static_cast<OANIM*>(sequences.Get(id)); }
    int32_t SequenceCount() const { return sequences.UsedCount(); }

    OSGFX* target;
    PFID sequences;
    int32_t current;
    int32_t frame;
    int32_t direction;
    uint32_t nextTime;
    int16_t x, y;

private:
    int32_t Store(OANIM* seq);
    static void DestroySequence(OANIM* seq);
};
