/*
 * Stores sequences of frame surfaces and plays the current one against the game clock, drawing its
 * frame onto a target surface. Sequences come in through AddAnimationSet, which copies frames from
 * a file, or AddSequence, which borrows them from a loaded container; both end in Store, which
 * hands out the id. SelectSequence sets the frame, the direction and the time of the next step,
 * and Step then decides how playing moves them. Advance and Draw write the stepped state back,
 * while Finished steps a copy and only looks at the outcome.
 */
#include "Grob/Anim.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Base/Timer.h"
#include "Gfx/GfxSys.h"
#include "Res/FileLoad.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// The part of the object that a step changes, held apart so that Finished can try a step without
// altering the object.
struct PlayState {
    int32_t frame;
    int32_t direction;
    uint32_t nextTime;
};

uint32_t NowMs() {
    return static_cast<uint32_t>(GameClock().Now());
}

// Whether time t has been reached by now (wrap-safe on the 32-bit millisecond clock).
bool Reached(uint32_t now, uint32_t t) {
    // With t = 0xFFFFFFF0 and now = 0x10 the difference wraps to 32, so t counts as reached. This
    // holds while the two times lie less than 2^31 ms apart.
    return static_cast<int32_t>(now - t) >= 0;
}

// Step divides by this value, so a delay of 0 must not get through.
uint32_t DelayOf(const OANIM& s) {
    return s.delay ? s.delay : 1;
}

// One Advance of sequence s at time now on state st; whether a step was due.
bool Step(const OANIM& s, uint32_t now, PlayState* st) {
    if (!s.enabled || s.count < 2 || !Reached(now, st->nextTime)) return false;
    const uint32_t delay = DelayOf(s);
    // A late call takes the missed steps at once: delay 50, nextTime 1000 and now 1120 give 120 /
    // 50 + 1 = 3 steps.
    const uint32_t due = (now - st->nextTime) / delay + 1;
    const int32_t steps = due > 32767u ? 32767 : static_cast<int32_t>(due);
    // The new deadline counts from now and not from the missed one: 1170 in the example above, not
    // 1150.
    st->nextTime = now + delay;
    // A stopped sequence matches neither branch, so it keeps its frame while its deadline still
    // moves on.
    if (st->direction == OANIM_FORWARD) {
        st->frame += steps;
    } else if (st->direction == OANIM_BACKWARD) {
        st->frame -= steps;
    }
    // Steps beyond an end are not carried over: frame 1 minus 3 steps gives -2, and a looping
    // backwards sequence of 8 frames still lands on frame 7.
    if (st->frame < 0) { // ran off the start
        st->direction = OANIM_FORWARD;
        st->frame = 0;
        if (s.backwards) {
            st->direction = OANIM_BACKWARD;
            st->frame = s.count - 1;
        }
        // Turning to frame 1 keeps frame 0 from showing twice in a row. The count is at least 2
        // here, so that frame exists.
        if (s.pingPong) {
            st->direction = OANIM_FORWARD;
            st->frame = 1;
            if (!s.loop) {
                st->frame = 0;
                st->direction = OANIM_STOPPED;
            }
        } else if (!s.loop) {
            // A one-shot that ran backwards ends on the frame it reached, frame 0.
            st->direction = OANIM_STOPPED;
            st->frame = 0;
        }
    }
    if (st->frame >= s.count) { // ran off the end
        st->direction = OANIM_FORWARD;
        st->frame = 0;
        if (!s.loop) {
            st->direction = OANIM_STOPPED;
            st->frame = s.count - 1;
        }
        // This overrides the stop set just above: a one-shot ping-pong turns at the end and stops
        // only back at the start. Four frames play as 0 1 2 3 2 1 0.
        if (s.pingPong) {
            st->direction = OANIM_BACKWARD;
            st->frame = s.count - 2 < 0 ? s.count - 1 : s.count - 2;
        }
    }
    return true;
}

char* CopyText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* c = static_cast<char*>(CORV_GETMEM(static_cast<uint32_t>(n)));
    if (c) std::memcpy(c, text, n);
    return c;
}

} // namespace

OSGFX_ANIM::OSGFX_ANIM()
    : target(gfxsys ? gfxsys->drawSurface : nullptr), current(-1), frame(0), direction(OANIM_FORWARD),
      nextTime(0), x(0), y(0) {}

OSGFX_ANIM::~OSGFX_ANIM() {
    RemoveAll();
}

// Also takes half-built sequences: it deletes only the first count frames, so count must never
// cover an entry that is not filled yet.
void OSGFX_ANIM::DestroySequence(OANIM* seq) {
    if (!seq) return;
    if (seq->frames) {
        if (seq->ownsFrames) {
            for (int32_t i = 0; i < seq->count; ++i)
                delete seq->frames[i];
        }
        CORV_FREEMEM(seq->frames);
    }
    if (seq->name) CORV_FREEMEM(seq->name);
    delete seq;
}

void OSGFX_ANIM::RemoveAll() {
    for (int32_t id = 0; id < sequences.Count(); ++id)
        DestroySequence(GetSequence(id));
    sequences.Free();
    current = -1;
    frame = 0;
    direction = OANIM_FORWARD;
}

// Takes over seq in either case; when no id is free it is destroyed here, so callers must not
// touch it afterwards.
int32_t OSGFX_ANIM::Store(OANIM* seq) {
    const int32_t id = sequences.Alloc();
    if (id < 0) {
        LogError("OSGFX_ANIM: no id for a new sequence.");
        DestroySequence(seq);
        return -1;
    }
    sequences.Set(id, seq);
    // Must follow Set, because SelectSequence looks the sequence up by its id.
    if (current < 0) SelectSequence(id);
    return id;
}

int32_t OSGFX_ANIM::AddAnimationSet(const char* path, int32_t first, int32_t count) {
    if (!path || !FILE_Exists(path)) {
        LogError("OSGFX_ANIM::AddAnimationSet, failed to load '%s'", path ? path : "");
        return -1;
    }
    OANIM* seq = new (std::nothrow) OANIM;
    if (!seq) {
        LogError("OSGFX_ANIM::AddAnimationSet, failed to alloc OANIM");
        return -1;
    }
    seq->name = CopyText(path);
    FCFLIB_GFX lib(FCFLIB_GFX_TEXTURE);
    int16_t loaded;
    if (first >= 0 && count >= 0) {
        loaded = lib.LoadPart(path, first, count, FCF_LOAD_OWNED);
    } else {
        loaded = lib.Load(path, FCF_LOAD_OWNED);
        first = 0;
        count = lib.Count();
    }
    if (loaded != 0) {
        // The range lies outside the file or an entry of it is no usable picture: no frame
        // exists for that position, so no sequence is made.
        LogError("OSGFX_ANIM::AddAnimationSet, failed to load '%s'", path);
        DestroySequence(seq);
        return -1;
    }
    if (count <= 0) {
        LogError("OSGFX_ANIM::AddAnimationSet, bcf (%s) has no frames!", path);
        DestroySequence(seq);
        return -1;
    }
    seq->frames = static_cast<OSGFX**>(CORV_GETMEM(static_cast<uint32_t>(count) * sizeof(OSGFX*)));
    if (!seq->frames || !gfxsys) {
        LogError("OSGFX_ANIM::AddAnimationSet, failed to alloc OANIM");
        DestroySequence(seq);
        return -1;
    }
    seq->ownsFrames = true;
    for (int32_t i = 0; i < count; ++i) {
        OSGFX* src = lib.GetSurface(first + i);
        OSGFX* f = src ? gfxsys->CreateOSGFX() : nullptr;
        if (!f || f->CreateCopy(src, 0) != 0) {
            LogError("OSGFX_ANIM::AddAnimationSet, cannot copy frame %d of '%s'", first + i, path);
            delete f;
            DestroySequence(seq);
            return -1;
        }
        seq->frames[i] = f;
        // Raised with each stored copy, so that a failure on a later frame lets DestroySequence
        // delete exactly the copies made so far. The failing copy is not in the array yet and is
        // deleted separately.
        seq->count = i + 1;
    }
    return Store(seq);
}

int32_t OSGFX_ANIM::AddSequence(FCFLIB_GFX* container, int32_t first, int32_t count) {
    if (!container) return -1;
    if (first < 0 || count < 0) {
        first = 0;
        count = container->Count();
    }
    if (count <= 0) return -1;
    // The whole range is checked before anything is allocated, so a gap needs no clean-up.
    for (int32_t i = 0; i < count; ++i) {
        if (!container->GetSurface(first + i)) {
            LogError("OSGFX_ANIM::AddSequence, frame %d is missing", first + i);
            return -1;
        }
    }
    OANIM* seq = new (std::nothrow) OANIM;
    if (!seq) {
        LogError("OSGFX_ANIM::AddSequence, failed to alloc OANIM");
        return -1;
    }
    seq->frames = static_cast<OSGFX**>(CORV_GETMEM(static_cast<uint32_t>(count) * sizeof(OSGFX*)));
    if (!seq->frames) {
        DestroySequence(seq);
        return -1;
    }
    // ownsFrames stays false, so destroying the sequence frees this pointer array but leaves the
    // surfaces to the container.
    for (int32_t i = 0; i < count; ++i)
        seq->frames[i] = container->GetSurface(first + i);
    seq->count = count;
    return Store(seq);
}

void OSGFX_ANIM::SelectSequence(int32_t id) {
    // Selecting the current sequence again does not restart it, even when it has stopped. To
    // replay it, another or an unknown id has to be selected first.
    if (id == current && current >= 0) return;
    current = -1;
    OANIM* seq = GetSequence(id);
    if (!seq) return;
    current = id;
    if (seq->backwards) {
        frame = seq->count - 1;
        direction = OANIM_BACKWARD;
    } else {
        frame = 0;
        direction = OANIM_FORWARD;
    }
    nextTime = NowMs() + DelayOf(*seq);
}

bool OSGFX_ANIM::Advance() {
    const OANIM* seq = GetSequence(current);
    if (!seq) return false;
    PlayState st{frame, direction, nextTime};
    if (!Step(*seq, NowMs(), &st)) return false;
    frame = st.frame;
    direction = st.direction;
    nextTime = st.nextTime;
    return true;
}

bool OSGFX_ANIM::Finished() const {
    const OANIM* seq = GetSequence(current);
    if (!seq || seq->count <= 0) return true;
    if (seq->loop || !seq->enabled) return false;
    if (direction == OANIM_STOPPED) return true;
    const uint32_t now = NowMs();
    // Step refuses sequences of fewer than two frames, so a single frame is judged by its deadline
    // alone.
    if (seq->count < 2) return Reached(now, nextTime);
    // Tries the next step on a copy. A forward one-shot of 3 frames on frame 2 would step to 3,
    // past the end, and so counts as finished once that step is due.
    PlayState st{frame, direction, nextTime};
    return Step(*seq, now, &st) && st.direction == OANIM_STOPPED;
}

OSGFX* OSGFX_ANIM::GetCurrentFrame() const {
    const OANIM* seq = GetSequence(current);
    if (!seq || !seq->frames || frame < 0 || frame >= seq->count) return nullptr;
    return seq->frames[frame];
}

int16_t OSGFX_ANIM::Draw(bool advance) {
    if (!target) return 0;
    // the sequence looked up once (this runs for every sprite of every frame)
    const OANIM* seq = GetSequence(current);
    if (!seq) return 0;
    if (advance) {
        PlayState st{frame, direction, nextTime};
        if (Step(*seq, NowMs(), &st)) {
            frame = st.frame;
            direction = st.direction;
            nextTime = st.nextTime;
        }
    }
    if (!seq->frames || frame < 0 || frame >= seq->count) return 0;
    OSGFX* f = seq->frames[frame];
    if (!f) return 0;
    int32_t px = x + f->offsetX;
    int32_t py = y + f->offsetY;
    if (seq->useAnchor) {
        px -= f->anchorX;
        py -= f->anchorY;
    }
    // The position is written into the frame surface itself. Frames from AddSequence belong to the
    // container, so each user of such a surface has to set the position before its own copy, as
    // here.
    f->x = static_cast<int16_t>(px);
    f->y = static_cast<int16_t>(py);
    return f->Copy(target, OSGFX_KEYED);
}

void OSGFX_ANIM::SetFrameFraction(int32_t id, float fraction) {
    const OANIM* seq = GetSequence(id);
    if (!seq || id != current || seq->count <= 0) return;
    // NaN would pass both range tests below and reach the integer cast, so it becomes 0. With 8
    // frames, 0.5 gives frame 4, and 1.0 gives 8, which is limited to 7.
    const double f = std::isnan(fraction) ? 0.0 : static_cast<double>(fraction) * seq->count;
    int32_t n = f <= 0 ? 0 : (f >= seq->count ? seq->count - 1 : static_cast<int32_t>(f));
    if (n > seq->count - 1) n = seq->count - 1;
    frame = n;
    nextTime = NowMs() + DelayOf(*seq);
}

void OSGFX_ANIM::SetDelay(int32_t id, uint32_t ms) {
    // A deadline already set stays; the new delay counts from the next step on.
    if (OANIM* s = GetSequence(id)) s->delay = ms;
}
void OSGFX_ANIM::SetUseAnchor(int32_t id, bool on) {
    if (OANIM* s = GetSequence(id)) s->useAnchor = on;
}
void OSGFX_ANIM::SetLoop(int32_t id, bool on) {
    if (OANIM* s = GetSequence(id)) s->loop = on;
}
void OSGFX_ANIM::SetBackwards(int32_t id, bool on) {
    // The frame and direction of a running sequence stay as they are; the flag is read when a
    // sequence is selected and when Step runs off the start.
    if (OANIM* s = GetSequence(id)) s->backwards = on;
}
void OSGFX_ANIM::SetPingPong(int32_t id, bool on) {
    if (OANIM* s = GetSequence(id)) s->pingPong = on;
}
void OSGFX_ANIM::SetEnabled(int32_t id, bool on) {
    // Disabling leaves nextTime alone, so after enabling again the next step makes up for the time
    // in between.
    if (OANIM* s = GetSequence(id)) s->enabled = on;
}
