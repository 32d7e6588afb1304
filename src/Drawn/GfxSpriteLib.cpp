/*
 * Turns sprite files into definitions whose frames are surfaces, and plays those frames for the
 * instances. ReadSpriteFile checks one file, ReadFiles collects the results of a directory without
 * touching the library, and TakeOver adds them to it. This split lets the reading run on a worker
 * while the library itself changes on the thread that asks for the sprites. FrameAnimation then
 * steps through a definition's frames and, for marked instances, draws a reduced or rimmed picture
 * that is made once per frame and kept.
 */
#include "Drawn/GfxSpriteLib.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Gfx/GfxSys.h"
#include "Gfx/Osgfx.h"
#include "Grob/Format/GroFile.h"
#include "Model/IsoProjection.h"
#include "Platform/Base/PlatBase.h"
#include "Res/Fcf.h"
#include "Res/FileLoad.h"

namespace corv {

// The definition is handed out only after all checks have passed, but out.name may already be
// filled when the result is false.
bool ReadSpriteFile(const void* image, int32_t size, bool makeSurfaces, SPRITEFILE& out, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    FCF_LIBRARY file;
    if (!image || size <= 0 || file.LoadFromMemory(image, size, FCF_BLOCKMEM) != 0)
        return fail("not a BCF container");
    if (file.EntryCount() < 3) return fail("holds " + std::to_string(file.EntryCount()) + " entries, not 3");
    const char* name = static_cast<const char*>(file.GetItem(0));
    const int32_t nameSize = file.GetEntrySize(0);
    out.name.assign(name ? name : "", name ? static_cast<size_t>(std::max(nameSize, 0)) : 0);
    // The name ends at its first NUL: an entry of four bytes holding "AB" and two NULs gives "AB".
    out.name.erase(std::find(out.name.begin(), out.name.end(), '\0'), out.name.end());
    auto def = std::make_unique<SPRITEDEF>();
    std::string reason;
    if (!ParseSpriteDescription(static_cast<const char*>(file.GetItem(1)), file.GetEntrySize(1), *def,
                                &reason))
        return fail("description: " + reason);
    const void* framesImage = file.GetItem(2);
    const int32_t framesSize = file.GetEntrySize(2);
    FCF_LIBRARY frames;
    if (!framesImage || frames.LoadFromMemory(framesImage, framesSize, FCF_BLOCKMEM) != 0)
        return fail("the frame container (entry 2) cannot be read");
    auto gfx = std::make_unique<GfxFrames>();
    gfx->count = frames.EntryCount();
    // Every frame is parsed even when no surfaces are wanted, so a read without a display still
    // refuses a file with a broken frame.
    for (int32_t i = 0; i < frames.EntryCount(); ++i) {
        GRO_VIEW v;
        const int32_t s = frames.GetEntrySize(i);
        if (s <= 0 || GRO_Parse(frames.GetItem(i), static_cast<uint32_t>(s), &v, "sprite frame") != 0)
            return fail("frame " + std::to_string(i) + " is no graphic object");
    }
    // FrameAnimation's constructor relies on this check, since it passes the start and length of
    // each animation to the container as they stand.
    if (!CheckSpriteAnimations(*def, gfx->count, &reason)) return fail(reason);
    if (makeSurfaces) {
        gfx->surfaces = std::make_unique<FCFLIB_GFX>();
        // The surfaces live on in the definition, while LoadSpriteFile and ReadFiles free the
        // file's bytes right after this call. The two containers above are needed only until the
        // function returns.
        if (gfx->surfaces->LoadFromMemory(framesImage, framesSize, FCF_LOAD_OWNED) != 0)
            return fail("the frames cannot be made into surfaces");
    }
    def->frames = std::move(gfx);
    out.def = std::move(def);
    return true;
}

bool GFXSPRITELIB::LoadSpriteFile(const char* path, std::string* why) {
    int32_t size = 0;
    void* data = FILE_Load(path, nullptr, &size);
    if (!data) {
        if (why) *why = "cannot be read";
        return false;
    }
    SPRITEFILE file;
    const bool ok = ReadSpriteFile(data, size, true, file, why);
    FreeMem(data);
    if (ok) AddDefinition(std::move(file.def));
    return ok;
}

// The sprite files of a directory, read in name order: the definitions made and the reasons of
// the files refused.
struct GFXSPRITELIB::Files {
    std::vector<std::unique_ptr<SPRITEDEF>> definitions;
    std::vector<std::string> refused; // "<path>! (reason)"
    std::vector<std::string> damaged; // the names of the files refused
    // Stays false when the directory holds no matching file. TakeOver counts that as a failure
    // although nothing was refused.
    bool any = false;
};

// Writes only to `out`, so it can run on the worker. A refused file is noted and the loop goes on;
// a raised stop flag is looked at between files and leaves `out` partly filled.
void GFXSPRITELIB::ReadFiles(const std::string& directory, Files& out, const std::atomic<bool>* stop) {
    std::string dir = directory;
    // "data/obj" becomes "data/obj/" so that names can be appended; an empty directory lists "."
    // and the paths stay bare file names.
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    const std::vector<std::string> names = plat::ListDir(dir.empty() ? "." : dir.c_str(), "*.bcf");
    out.any = !names.empty();
    for (const std::string& n : names) {
        if (stop && stop->load()) return;
        // This reason stands when the file cannot be loaded at all; ReadSpriteFile replaces it
        // when the content is at fault.
        std::string why = "cannot be read";
        const std::string path = dir + n;
        int32_t size = 0;
        void* data = FILE_Load(path.c_str(), nullptr, &size);
        SPRITEFILE file;
        const bool ok = data != nullptr && ReadSpriteFile(data, size, true, file, &why);
        if (data) FreeMem(data);
        if (ok)
            out.definitions.push_back(std::move(file.def));
        else {
            out.refused.push_back("<" + path + ">! (" + why + ")");
            out.damaged.push_back(n);
        }
    }
}

// What the worker of LoadSpritesInBackground shares with the library.
struct GFXSPRITELIB::Background {
    std::string directory;
    // The worker fills this without holding the mutex, so another thread may touch it only after
    // it has seen `done` under the mutex.
    Files files;
    std::atomic<bool> stop{false};
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

// The flag is raised before the pending load is finished, so the wait lasts no longer than the
// file being read. It happens here because the pending step uses members of this class.
GFXSPRITELIB::~GFXSPRITELIB() {
    if (background_) background_->stop = true; // the files not read yet are not wanted
    FinishPending();
}

bool GFXSPRITELIB::LoadSprites(const char* directory) {
    Files files;
    ReadFiles(directory ? directory : "", files, nullptr);
    return TakeOver(files);
}

// Good definitions are added even when others failed: with nine files read and one refused, nine
// are added, one is logged and the result is false.
bool GFXSPRITELIB::TakeOver(Files& files) {
    for (auto& d : files.definitions)
        AddDefinition(std::move(d));
    for (const std::string& r : files.refused)
        LogError("SPRITELIB::LoadSprites: could not load %s", r.c_str());
    damaged_ = std::move(files.damaged);
    const bool ok = files.any && files.refused.empty();
    if (!ok) LogError("ERROR! SPRITELIB::SPRITELIB(): while loading sprite data!");
    valid_ = ok;
    return ok;
}

void GFXSPRITELIB::LoadSpritesInBackground(const char* directory, std::string failed) {
    auto work = std::make_shared<Background>();
    work->directory = directory ? directory : "";
    // The thread takes a plain pointer, so the worker's share of the state travels in a heap-made
    // shared_ptr. The worker deletes it when it ends, or the branch below does when no thread
    // started.
    auto* arg = new std::shared_ptr<Background>(work);
    plat::Thread* t = plat::ThreadStart(
        [](void* p) {
            std::unique_ptr<std::shared_ptr<Background>> own(static_cast<std::shared_ptr<Background>*>(p));
            Background& w = **own;
            plat::SetCurrentThreadName("corv-sprites");
            ReadFiles(w.directory, w.files, &w.stop);
            // The lock is taken only after all reading is done, so StillLoading is not held up by
            // a slow file.
            std::lock_guard<std::mutex> lock(w.m);
            w.done = true;
            w.cv.notify_all();
        },
        arg, 0, false, "sprites.load");
    if (t == nullptr) {
        // no worker: read them now
        delete arg;
        if (!LoadSprites(directory) && !failed.empty()) LogError("%s", failed.c_str());
        return;
    }
    // The handle is not needed any more: the end of the work is told through `done` and the
    // condition variable.
    plat::ThreadRelease(t);
    background_ = work;
    SetPending([this, failed] {
        // Once background_ is moved out, StillLoading answers false; `w` keeps the shared state
        // alive during the wait.
        std::shared_ptr<Background> w = std::move(background_);
        Files files;
        {
            std::unique_lock<std::mutex> lock(w->m);
            // The condition also covers a worker that finished before this wait began, whose
            // notification nobody heard.
            w->cv.wait(lock, [&w] { return w->done; });
            files = std::move(w->files); // the surfaces go on this thread, not on the worker
        }
        // Only the destructor raises stop, and then the definitions read so far are dropped with
        // `files`.
        if (w->stop) return; // the library goes
        if (!TakeOver(files) && !failed.empty()) LogError("%s", failed.c_str());
    });
}

bool GFXSPRITELIB::StillLoading() const {
    if (!background_) return false;
    std::lock_guard<std::mutex> lock(background_->m);
    return !background_->done;
}

// Null for an unknown id and for a definition without surfaces. Asking for the definition may wait
// for a background load.
OSGFX* GFXSPRITELIB::GetFrame(int id, int index) const {
    const SPRITEDEF* def = FindDefinition(id);
    const auto* frames = def ? dynamic_cast<const GfxFrames*>(def->frames.get()) : nullptr;
    return frames ? frames->Frame(index) : nullptr;
}

// The animation keeps references to def and to this library, so both must outlive it.
std::unique_ptr<SpriteAnimation> GFXSPRITELIB::MakeAnimation(const SPRITEDEF& def) {
    return std::make_unique<FrameAnimation>(def, *this);
}

// ---- frame animation ---------------------------------------------------------------------------

FrameAnimation::FrameAnimation(const SPRITEDEF& def, const GFXSPRITELIB& lib) : lib_(lib), def_(def) {
    const auto* frames = dynamic_cast<const GfxFrames*>(def.frames.get());
    // Without surfaces no sequence is made and ids_ stays empty, so SelectSequence passes on -1
    // for every number.
    FCFLIB_GFX* container = frames ? frames->Container() : nullptr;
    if (!container) return;
    if (def.animations.empty()) {
        // A definition without animations still gets one entry, so number 0 can be selected.
        ids_.push_back(anim_.AddSequence(container, -1, -1));
        return;
    }
    // The loader checked every range, so sequence i is animation i; a sequence that could not be
    // made still takes its number (-1) and is never selected.
    for (const SPRITEANIM& a : def.animations) {
        const int32_t id = anim_.AddSequence(container, a.start, a.frames);
        ids_.push_back(id);
        if (id < 0) continue;
        // A delay of zero or less becomes 1; cast as it is, -1 would turn into 4294967295.
        anim_.SetDelay(id, static_cast<uint32_t>(std::max(a.delay, 1)));
        anim_.SetLoop(id, a.loop);
        anim_.SetPingPong(id, a.pingPong);
    }
}

// sequence_ keeps the number asked for even when there is no such sequence: with three animations,
// 5 selects -1 while CurrentSequence reports 5.
void FrameAnimation::SelectSequence(int sequence, uint32_t) {
    sequence_ = sequence;
    const int32_t id = sequence >= 0 && static_cast<size_t>(sequence) < ids_.size()
                           ? ids_[static_cast<size_t>(sequence)]
                           : -1;
    anim_.SelectSequence(id);
}

bool FrameAnimation::IsFinished(uint32_t) const {
    return anim_.Finished();
}

void FrameAnimation::Draw(int x, int y, uint32_t) {
    if (lib_.DrawTarget()) anim_.SetTarget(lib_.DrawTarget());
    if (variant_) {
        DrawMarker(x, y);
        return;
    }
    anim_.SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
    anim_.Draw(true);
    // where the picture went (drawing placed the frame there)
    drawnFrame_ = anim_.GetCurrentFrame();
    if (drawnFrame_ != nullptr) {
        // The position is copied because the frame belongs to the definition: another instance
        // drawing the same frame moves it.
        drawnX_ = drawnFrame_->x;
        drawnY_ = drawnFrame_->y;
    }
}

bool FrameAnimation::DrawnRect(int& x, int& y, int& width, int& height) const {
    if (drawnFrame_ == nullptr) return false;
    x = drawnX_;
    y = drawnY_;
    width = drawnFrame_->width;
    height = drawnFrame_->height;
    return true;
}

bool FrameAnimation::Covers(int x, int y, int slack) const {
    OSGFX* f = drawnFrame_;
    if (f == nullptr) return false;
    const int px = x - drawnX_, py = y - drawnY_;
    // The rectangle test comes first, so a distant point costs no lock. After it the square around
    // the point is searched up to the first nonzero pixel; a slack of 2 means at most 25 pixels.
    if (px < -slack || py < -slack || px >= f->width + slack || py >= f->height + slack) return false;
    if (f->Lock() != 0) return false;
    bool hit = false;
    for (int dy = -slack; dy <= slack && !hit; ++dy)
        for (int dx = -slack; dx <= slack && !hit; ++dx)
            hit = f->GetPixel(static_cast<int16_t>(px + dx), static_cast<int16_t>(py + dy)) != 0;
    f->Unlock();
    return hit;
}

void FrameAnimation::DrawMarker(int x, int y) {
    // This path does not go through Draw(true), so the sequence is stepped here.
    anim_.Advance();
    OSGFX* frame = anim_.GetCurrentFrame();
    if (frame == nullptr || anim_.target == nullptr) return;
    // A null result is stored too, so a picture that could not be made is not tried again at each
    // draw.
    auto it = markers_.find(frame);
    if (it == markers_.end()) {
        // A close-up frame is brought down to the marker's size about the close-up foot point;
        // an overview frame keeps its size (the marker then only adds the rim).
        const bool closeUp = def_.zoomOffset > 0 && sequence_ >= def_.zoomOffset;
        // The product starts with a float, so nothing is lost to integer division. Were the
        // close-up step twice the overview step, the scale would be 1.6 / 2 = 0.8.
        const float scale = closeUp ? kMarkerScale * iso::kStepX / iso::kZoomStepX : 1.f;
        int footX = 0, footY = 0;
        if (closeUp) {
            footX = def_.footX, footY = def_.footY;
        } else {
            // The foot point is the mean of the clip polygon's corners, taken as four. At scale 1
            // it cancels out of the marker's offsets.
            for (const iso::Point& p : def_.polyClip)
                footX += p.x, footY += p.y;
            footX /= 4, footY /= 4;
        }
        it = markers_.emplace(frame, MakeMarkerPicture(*frame, scale, footX, footY)).first;
    }
    OSGFX* marker = it->second.get();
    // Without a marker picture the plain frame is drawn, with no second step of the sequence.
    if (marker == nullptr) {
        anim_.SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
        anim_.Draw(false);
        return;
    }
    marker->x = static_cast<int16_t>(x + marker->offsetX);
    marker->y = static_cast<int16_t>(y + marker->offsetY);
    marker->Copy(anim_.target, OSGFX_KEYED);
}

std::unique_ptr<OSGFX> MakeMarkerPicture(OSGFX& frame, float scale, int footX, int footY) {
    if (gfxsys == nullptr || scale <= 0 || frame.width <= 0 || frame.height <= 0) return nullptr;
    const int sw = frame.width, sh = frame.height;
    const int w = std::max(1, static_cast<int>(std::lround(sw * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(sh * scale)));
    // the reduced picture, as intensities and coverage
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
    std::vector<bool> opaque(static_cast<size_t>(w) * h, false);
    if (frame.Lock() != 0) return nullptr;
    for (int y = 0; y < h; ++y) {
        // Each target row gathers the source rows from y0 up to y1, at least one. With 100 rows
        // reduced to 80, row 3 takes source rows 3 and 4, and row 4 takes row 5 alone.
        const int y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
            uint32_t sum[3] = {0, 0, 0}, covered = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t c = frame.GetPixel(static_cast<int16_t>(sx), static_cast<int16_t>(sy));
                    if (c == 0) continue;
                    uint8_t r = 0, g = 0, b = 0;
                    gfxsys->PixelRGB(c, r, g, b);
                    sum[0] += r, sum[1] += g, sum[2] += b;
                    ++covered;
                }
            // a pixel is opaque where the picture covers most of it: the half-covered dither of
            // a cast shadow drops out, and the marker stands out from the board by its rim
            const uint32_t area = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            // Of four source pixels, two covered give 10 < 12 and are dropped, three give 15 and
            // stay. Whatever passes has covered at least 1, so the division below cannot be by
            // zero.
            if (covered * 5 < area * 3) continue;
            const size_t i = static_cast<size_t>(y) * w + x;
            // The colour stored below is the mean times 6/5, capped at 255: a sum of 600 over four
            // pixels gives 3600 / 20 = 180 instead of 150.
            opaque[i] = true;
            // a little lighter than the picture: the outlines of the close-up darken it when reduced
            for (int k = 0; k < 3; ++k)
                rgb[i * 3 + k] = static_cast<uint8_t>(std::min<uint32_t>(255, sum[k] * 6 / (covered * 5)));
        }
    }
    frame.Unlock();
    // one pixel of rim around the picture
    const int rw = w + 2, rh = h + 2;
    auto marker = std::unique_ptr<OSGFX>(gfxsys->CreateOSGFX());
    if (!marker || marker->CreatePlain(static_cast<int16_t>(rw), static_cast<int16_t>(rh)) != 0)
        return nullptr;
    marker->SetClipRect(0, 0, static_cast<int16_t>(rw), static_cast<int16_t>(rh));
    if (marker->Lock() != 0) return nullptr;
    marker->FillRect(0, 0, static_cast<int16_t>(rw), static_cast<int16_t>(rh), 0);
    // Points outside the picture count as not opaque, so the rim loop may ask about neighbours
    // beyond its edges.
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && opaque[static_cast<size_t>(y) * w + x];
    };
    const uint32_t rim = gfxsys->ColorRGB(255, 226, 120);
    // The loop runs one pixel past the picture on each side, and the + 1 when setting shifts it
    // into the surface: a width of 32 gives x from -1 to 32, stored at 0 to 33.
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) {
            uint32_t c = 0;
            if (at(x, y)) {
                const size_t i = static_cast<size_t>(y) * w + x;
                // Red is raised to at least 1 because a colour value of 0 is skipped below and
                // means transparent.
                c = gfxsys->ColorRGB(std::max<uint8_t>(rgb[i * 3], 1), rgb[i * 3 + 1], rgb[i * 3 + 2]);
            } else if (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)) {
                c = rim;
            }
            if (c != 0) marker->SetPixel(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), c, false);
        }
    marker->Unlock();
    // placed as the frame, scaled about the foot point, one pixel out for the rim
    marker->offsetX = static_cast<int16_t>(std::lround(footX + (frame.offsetX - footX) * scale) - 1);
    // With a foot point at 50, a frame offset of 10 and scale 0.8 this gives 50 - 32 - 1 = 17.
    marker->offsetY = static_cast<int16_t>(std::lround(footY + (frame.offsetY - footY) * scale) - 1);
    return marker;
}

} // namespace corv
