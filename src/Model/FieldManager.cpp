/*
 * Gives board fields their graphics. Raw fields are the tile descriptions, and valid fields tie an
 * id on the board to one of them and record who occupies its four border stands. AddField
 * registers an id and creates the ground and wall sprites; Replace swaps a tile's graphics while
 * its figures and goal objects stay; PlaceObject computes each object's offset for the current
 * zoom. A wall change is tested when scheduled and carried out by Update, which has to be called
 * regularly. Valid fields point into the raw fields, so these must stay loaded as long as tiles
 * use them.
 */
#include "Model/FieldManager.h"

#include "Model/GroundInfo.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Base/LogSys.h"
#include "Model/IsoEngine.h"
#include "Board/MapField.h"
#include "Model/Presentation.h"
#include "Model/SpriteLib.h"

namespace corv {

namespace {

// On the fixed tiles (odd column and row) walls and posts use their fixed-tile variants.
int FixedVariant(int id) {
    // Walls 10 to 13 become 26 to 29 and posts 22 to 25 become 30 to 33, so 12 gives 28 and 23
    // gives 31. Other ids come back unchanged, which AddField uses to see that there is no
    // variant.
    if (id >= 10 && id <= 13) return id + 16;
    if (id >= 22 && id <= 25) return id + 8;
    return id;
}

void CopyPolygon(iso::Point out[4], const iso::Point in[4]) {
    for (int k = 0; k < 4; ++k)
        out[k] = in[k];
}

} // namespace

FieldManager::FieldManager(SPRITELIB* sprites, ISOENGINE* engine) : sprites_(sprites), engine_(engine) {
    LogInfo("FieldManager::FieldManager: initialize...");
}

FieldManager::~FieldManager() {
    LogInfo("FieldManager::~FieldManager: removed");
}

// The constructor does not take the effects; until they are connected here, SetZoom leaves out its
// effects part.
void FieldManager::Connect(SPRITELIB* sprites, ISOENGINE* engine, ScreenEffects* effects) {
    sprites_ = sprites;
    engine_ = engine;
    effects_ = effects;
}

bool FieldManager::LoadIniFiles(const char* directory) {
    // The descriptions are read by the shared reader (bounds, the loading rule over the twelve
    // files and its messages live there); each becomes a raw field.
    GroundInfoSet set;
    const bool result = set.Load(directory ? directory : "");
    // Whatever the set holds is added even if Load reported failure, so a false result does not
    // mean that there are no raw fields.
    for (const GROUND_INFO& info : set.All()) {
        RAWFIELD raw;
        raw.number = info.number;
        raw.spriteId = info.spriteId;
        raw.objIds = info.objIds;
        for (const GroundPoint& p : info.objOffset)
            raw.objOffset.push_back({p.x, p.y});
        for (const GroundPoint& p : info.objZoomOffset)
            raw.objZoomOffset.push_back({p.x, p.y});
        raw.hasZoomOffsets = info.hasZoomOffsets;
        for (int side = 0; side < 4; ++side)
            raw.exits[side] = info.exits[side];
        for (int k = 0; k < 5; ++k)
            raw.stands[k] = {info.stands[k].x, info.stands[k].y};
        AddRawField(raw);
    }
    return result; // the reader has logged a failed load
}

// Makes usable tiles without description files, one for each graphic number 0 to 10, with exits
// and sprites derived from the wall bits.
void FieldManager::AddStandInRawFields() {
    for (int n = 0; n <= 10; ++n) {
        RAWFIELD raw;
        raw.number = n;
        raw.spriteId = 200 + n;
        int walls = 0;
        // Finds the wall bits for graphic n by trying all 16 combinations; if several map to n,
        // the highest is kept.
        for (int bounds = 0; bounds < 16; ++bounds)
            if (BoundsToGraphic(bounds) == n) walls = bounds;
        // Bit and exit are opposites: walls 5 closes sides 0 and 2 and gives the exits 0, 1, 0, 1.
        for (int side = 0; side < 4; ++side)
            raw.exits[side] = (walls & (1 << side)) ? 0 : 1;
        // A wall sprite per closed side, and a post where a wall ends (corner k lies between
        // sides k - 1 and k); the sprites are drawn from the field's anchor.
        for (int side = 0; side < 4; ++side)
            if (walls & (1 << side)) raw.objIds.push_back(10 + side);
        // (corner + 3) & 3 is the preceding side, wrapping from corner 0 to side 3. A single wall
        // on side 0 thus gets posts 22 and 23, at corners 0 and 1.
        for (int corner = 0; corner < 4; ++corner)
            if (walls & ((1 << corner) | (1 << ((corner + 3) & 3)))) raw.objIds.push_back(22 + corner);
        // The offset lists need the length of objIds, because a decoration's index is used to look
        // up its place in them.
        raw.objOffset.assign(raw.objIds.size(), iso::Point{});
        raw.objZoomOffset.assign(raw.objIds.size(), iso::Point{}); // figures stand by the rules
        raw.hasZoomOffsets = true;
        // The first four are the border stands that PlaceObject hands out; the fifth equals the
        // point it uses when no stand was assigned.
        const iso::Point stands[5] = {{230, 120}, {330, 200}, {230, 290}, {130, 200}, {230, 204}};
        for (int k = 0; k < 5; ++k)
            raw.stands[k] = stands[k];
        AddRawField(raw);
    }
}

// An id outside the range is logged, while an id within it that was never loaded gives null
// silently.
const RAWFIELD* FieldManager::GetRawField(int id) const {
    if (id < 0 || id > kMaxRawFieldId) {
        LogError("ERROR! FieldManager::GetRawField: rawfield id %d out of bounds!(max id is %d)", id,
                 kMaxRawFieldId);
        return nullptr;
    }
    for (const auto& r : rawFields_)
        if (r->number == id) return r.get();
    return nullptr;
}

const VALIDFIELD* FieldManager::GetValidField(int id) const {
    auto it = valid_.find(id);
    return it == valid_.end() ? nullptr : &it->second;
}

// Returns the id, or -1 if the field does not exist, the id is negative or taken, or a ground
// sprite known to the library could not be placed. A negative id is refused because -1 marks an
// empty field.
int FieldManager::AddField(int rawId, int column, int row, int id) {
    ISOFIELD* field = engine_ && engine_->IsInside(column, row) ? engine_->GetField(column, row) : nullptr;
    if (!field) {
        LogError("ERROR! FieldManager::AddField: field %d,%d does not exist! (%p)", column, row, nullptr);
        return -1;
    }
    if (id < 0 || valid_.count(id)) {
        LogError("ERROR! FieldManager::AddField: id %d for field %d,%d is taken", id, column, row);
        return -1;
    }
    const RAWFIELD* raw = GetRawField(rawId);
    // The id is registered even when no raw field was found; such a tile exists on the board but
    // gets no sprites.
    valid_[id] = VALIDFIELD{raw, {-1, -1, -1, -1}};
    engine_->SetFieldID(column, row, id);
    int result = id;
    if (!raw) return result;
    const SPRITEDEF* def = nullptr;
    // A library without the ground sprite (the headless model has none) is told once, not for
    // every field of every deal.
    const bool known = sprites_ && sprites_->FindDefinition(raw->spriteId) != nullptr;
    // insert reports true only the first time a sprite id goes into the set, which limits the
    // message to one per sprite.
    if (sprites_ && !known && missingGrounds_.insert(raw->spriteId).second)
        LogInfo("FieldManager::AddField: no ground sprite %d; its fields are picked by the default polygon",
                raw->spriteId);
    SPRITEBASE* ground = known ? sprites_->AddSpriteInstanceByID(raw->spriteId, &def) : nullptr;
    ISOOBJECT* o = ground ? engine_->AddObject(column, row) : nullptr;
    if (!o) {
        // The instance has no object to belong to, so it is given back to the library.
        if (ground) sprites_->DeleteInstance(ground);
        // Without a ground sprite the field is still a tile: it is picked by the default polygon.
        if (def) {
            LogError("ERROR! FieldManager::AddField: could not create new object for this field! (%p)",
                     nullptr);
            result = -1;
        }
    } else {
        o->kind = ISOKIND_GROUND;
        o->layer = ISOLAYER_GROUND;
        o->user = ground;
        CopyPolygon(o->polygon, def->polyClip);
    }
    // True when both are odd: column 3, row 5 is a fixed tile, column 3, row 4 is not.
    const bool fixed = (column & 1) && (row & 1);
    for (size_t i = 0; i < raw->objIds.size(); ++i) {
        int spriteId = raw->objIds[i];
        SPRITEBASE* deco = nullptr;
        const SPRITEDEF* decoDef = nullptr;
        // A set without the sprite (the headless stand-ins) shows no decoration, quietly.
        if (!sprites_ ||
            (!sprites_->FindDefinition(spriteId) && !sprites_->FindDefinition(FixedVariant(spriteId))))
            continue;
        // The variant is tried first on fixed tiles; if it cannot be made, the plain sprite is
        // used in its place.
        if (fixed && FixedVariant(spriteId) != spriteId)
            deco = sprites_->AddSpriteInstanceByID(FixedVariant(spriteId), &decoDef);
        if (!deco) deco = sprites_->AddSpriteInstanceByID(spriteId, &decoDef);
        if (!deco) continue;
        ISOOBJECT* d = engine_->AddObject(column, row);
        if (!d) {
            sprites_->DeleteInstance(deco);
            continue;
        }
        // kind doubles as the index into the offset lists that PlaceObject reads. It counts
        // skipped sprites too, so the remaining ones keep their own offsets.
        d->kind = static_cast<int32_t>(i);
        d->offsetX = raw->objOffset[i].x;
        d->offsetY = raw->objOffset[i].y;
        d->layer = ISOLAYER_STANDING;
        d->user = deco;
        CopyPolygon(d->polygon, decoDef->polyClip);
    }
    return result;
}

// Makes the id available to AddField again. The board field keeps its id, so callers have to clear
// or refill that as well.
void FieldManager::ReleaseValidField(int id) {
    valid_.erase(id);
}

// One turn step per call: 0 and 1 swap, 2 to 5 and 6 to 9 go round in fours, and 10 looks the same
// from every side. Four calls lead back to the start; an id out of range gives -1.
int FieldManager::TurnRawField(int rawId) {
    static const int kTurned[11] = {1, 0, 3, 4, 5, 2, 7, 8, 9, 6, 10};
    return rawId >= 0 && rawId <= 10 ? kTurned[rawId] : -1;
}

bool FieldManager::AddFigure(int figure, int column, int row) {
    if (!engine_ || !sprites_ || !engine_->IsInside(column, row)) return false;
    const SPRITEDEF* def = nullptr;
    // Figure n uses sprite n + 50, the same rule by which PlaceObject recognises the current
    // figure.
    SPRITEBASE* s = sprites_->AddSpriteInstanceByID(figure + 50, &def);
    if (!s) return false;
    ISOOBJECT* o = engine_->AddObject(column, row);
    if (!o) {
        sprites_->DeleteInstance(s);
        return false;
    }
    o->kind = ISOKIND_FIGURE;
    o->user = s;
    // With the overview steps of 45 and 41 this is the offset 0, 6. PlaceObject repeats the
    // formula and must agree with it.
    o->offsetX = static_cast<int16_t>(engine_->StepX() - 45);
    o->offsetY = static_cast<int16_t>(engine_->StepY() - 35);
    o->layer = ISOLAYER_STANDING;
    CopyPolygon(o->polygon, def->polyClip);
    return true;
}

// Sets zoom state, pick polygon and offset of one object. The object must have a sprite. valid may
// be null, in which case no stand is assigned and no raw offsets are used.
void FieldManager::PlaceObject(ISOOBJECT& o, VALIDFIELD* valid) {
    SPRITEBASE* s = o.user;
    const SPRITEDEF& def = s->Definition();
    const bool zoomed = zoom_ == 1;
    s->SetZoomed(zoomed);
    int slot = -1;
    const bool currentFigure = o.kind == ISOKIND_FIGURE && def.id == currentFigure_ + 50;
    // Takes the first free of the four stands. The current figure claims none, and a fifth
    // claimant finds none left, so both fall back to the default place. Claims add up over calls,
    // which is why SetZoom empties the stands before placing a field's objects anew.
    if (valid && def.restOnBorder && !currentFigure) {
        for (int k = 0; k < 4 && slot < 0; ++k) {
            if (valid->standOccupant[k] == -1) {
                valid->standOccupant[k] = s->InstanceId();
                slot = k;
            }
        }
    }
    CopyPolygon(o.polygon, zoomed ? def.polyClipZoom : def.polyClip);
    const RAWFIELD* raw = valid ? valid->raw : nullptr;
    const int sx = engine_->StepX(), sy = engine_->StepY();
    int x = 0, y = 0;
    const bool decoration = o.kind >= 0 && o.kind <= 99;
    if (!zoomed) {
        if (decoration && raw && static_cast<size_t>(o.kind) < raw->objOffset.size()) {
            x = raw->objOffset[static_cast<size_t>(o.kind)].x;
            y = raw->objOffset[static_cast<size_t>(o.kind)].y;
        } else if (o.kind == ISOKIND_FIGURE) {
            x = sx - 45;
            y = sy - 35;
        }
    } else if (o.kind == ISOKIND_GOAL || o.kind == -1) {
        // The sprite's foot point is put on the stand: a stand at 230, 120 and a foot at 40, 90
        // give the offset 190, 30.
        const iso::Point p = slot >= 0 && raw ? raw->stands[slot] : iso::Point{230, 204};
        x = p.x - def.footX;
        y = p.y - def.footY;
    } else if (raw && raw->hasZoomOffsets) {
        if (decoration && static_cast<size_t>(o.kind) < raw->objZoomOffset.size()) {
            // Decorations with a sprite id of 50 or more ignore their listed offset and go to
            // -200, -200.
            x = def.id >= 50 ? -200 : raw->objZoomOffset[static_cast<size_t>(o.kind)].x;
            y = def.id >= 50 ? -200 : raw->objZoomOffset[static_cast<size_t>(o.kind)].y;
        } else if (o.kind == ISOKIND_FIGURE) {
            if (slot >= 0) {
                x = raw->stands[slot].x - def.footX;
                y = raw->stands[slot].y - def.footY;
            } else {
                // The figure without a stand, normally the current one, is placed relative to half
                // a step, near the middle of the tile.
                x = 10 + sx / 2;
                y = sy / 2 - 10;
            }
        }
    }
    o.offsetX = static_cast<int16_t>(x);
    o.offsetY = static_cast<int16_t>(y);
}

// Places the whole board anew for a zoom level, and is also called with the unchanged level after
// a wall has been opened. Without an engine just the level is remembered.
void FieldManager::SetZoom(int zoom) {
    zoom_ = zoom == 1 ? 1 : 0;
    if (!engine_) return;
    // The steps come first because PlaceObject reads them from the engine.
    engine_->SetStepX(zoom_ ? iso::kZoomStepX : iso::kStepX);
    engine_->SetStepY(zoom_ ? iso::kZoomStepY : iso::kStepY);
    for (int r = 0; r < engine_->Height(); ++r) {
        for (int c = 0; c < engine_->Width(); ++c) {
            ISOFIELD* f = engine_->GetField(c, r);
            if (!f || f->id == -1) continue;
            auto it = valid_.find(f->id);
            if (it == valid_.end()) {
                LogError("FieldManager::SetZoom, failed call GetValidField with %d", f->id);
                continue;
            }
            VALIDFIELD& valid = it->second;
            if (!valid.raw) LogError("FieldManager::SetZoom, invalid rawfield!");
            for (int32_t& occupant : valid.standOccupant)
                occupant = -1;
            for (auto& o : f->objects)
                if (o->user) PlaceObject(*o, valid.raw ? &valid : nullptr);
        }
    }
    if (effects_) {
        // This removes effects of every kind, including ones still playing, whichever way the zoom
        // goes.
        effects_->ClearEffects();
        if (zoom_) {
            constexpr int kRings = kCloseUpGroundRings;
            const int w = engine_->Width(), h = engine_->Height();
            // Starts at negative rows and columns so that the ground reaches beyond the board:
            // with 9 columns and n rings, c runs from -n to 8 + n.
            for (int r = -kRings; r < h + kRings; ++r) {
                for (int c = -kRings; c < w + kRings; ++c) {
                    const iso::Point p = engine_->FieldToScreen(c, r);
                    // the ground under the tiles: a one-frame picture that stays until cleared
                    if (EFFECT* e = effects_->AddEffect("data/gfx/groundz.bcf", p.x, p.y)) {
                        e->layer = 1;
                        e->loop = true;
                    }
                }
            }
        }
    }
    engine_->SetScrollU(0);
    engine_->SetScrollV(0);
    engine_->Invalidate();
}

// Opens a side by finding a raw field with the same exits plus this one: from 0, 1, 0, 1, opening
// side 0 looks for 1, 1, 0, 1. The other three sides must match exactly, otherwise the result is
// false. With testOnly the board is not touched.
bool FieldManager::ChangeWall(int fieldIndex, int side, bool testOnly) {
    if (side < 0 || side > 3 || !engine_) return false;
    const ISOFIELD* f = engine_->GetFieldByIndex(fieldIndex);
    const VALIDFIELD* valid = f ? GetValidField(f->id) : nullptr;
    if (!valid || !valid->raw) return false;
    int16_t wanted[4];
    for (int s = 0; s < 4; ++s)
        wanted[s] = valid->raw->exits[s];
    wanted[side] = 1;
    for (const auto& raw : rawFields_) {
        if (std::equal(wanted, wanted + 4, raw->exits))
            return testOnly || MorphFieldToWall(fieldIndex, raw.get());
    }
    return false;
}

// Tested now so that the caller learns at once whether the change is possible. There is room for
// one pending change; a second call replaces the first.
bool FieldManager::ScheduleWallChange(int fieldIndex, int side, uint32_t delayMs) {
    if (!ChangeWall(fieldIndex, side, true)) return false;
    morphPending_ = true;
    morphFieldIndex_ = fieldIndex;
    morphSide_ = side;
    morphTime_ = ISOENGINE::Now() + delayMs;
    return true;
}

void FieldManager::Update() {
    // Due once its time has come (signed difference, safe across the clock's wrap): the turn
    // driver goes on at the same moment the wall is to be open, so the picture must not lag it.
    if (!morphPending_ || ClockBefore(ISOENGINE::Now(), morphTime_)) return;
    // Reset before the attempt, so a change that has become impossible in the meantime is dropped
    // and not retried on each call.
    morphPending_ = false;
    ChangeWall(morphFieldIndex_, morphSide_, false);
    if (engine_) engine_->Process();
}

bool FieldManager::MorphFieldToWall(int fieldIndex, const RAWFIELD* raw) {
    const ISOFIELD* f = engine_ ? engine_->GetFieldByIndex(fieldIndex) : nullptr;
    if (!f || !raw || !GetValidField(f->id)) return false;
    // The tile keeps its id, so whoever refers to it by id still finds it after the change.
    return Replace(fieldIndex, raw, f->id, true);
}

// Swaps the graphics of one tile. With morph the whole board is placed again and counted as
// changed; without it just this field is.
bool FieldManager::Replace(int fieldIndex, const RAWFIELD* raw, int id, bool morph) {
    ISOFIELD* f = engine_->GetFieldByIndex(fieldIndex);
    if (!f && fieldIndex == 0) return false;
    // Figures and goal objects stay; the tile's own sprites go with the next library update.
    std::vector<std::unique_ptr<ISOOBJECT>> held;
    for (auto& o : f->objects) {
        if (o->kind == -1) continue;
        if (o->kind == ISOKIND_FIGURE || o->kind == ISOKIND_GOAL)
            held.push_back(std::move(o));
        else if (o->user)
            o->user->removeMe = true;
    }
    // Read before the field is cleared. The old id is then released before AddField runs, since a
    // morph uses the same id again and would be refused as taken.
    const int oldId = f->id;
    engine_->ClearFieldByIndex(fieldIndex);
    if (oldId != -1) ReleaseValidField(oldId);
    // Undoes column + row * width: on a board 9 wide, index 21 is column 3, row 2.
    const int column = fieldIndex % engine_->Width(), row = fieldIndex / engine_->Width();
    AddField(raw ? raw->number : -1, column, row, id);
    ISOFIELD* now = engine_->GetFieldByIndex(fieldIndex);
    if (!now) return false;
    for (auto& o : held) {
        // The kept objects point back to their field, so the link is renewed along with the move
        // into the new list.
        o->field = now;
        now->objects.push_back(std::move(o));
    }
    if (morph) {
        // Beyond placing the objects, this sets the scroll position to 0 and clears the effects.
        SetZoom(zoom_);
        ++boardChanges_;
    } else {
        // A turned stack tile: only this field's objects take their places for the view.
        VALIDFIELD* valid = valid_.count(id) ? &valid_[id] : nullptr;
        for (auto& o : now->objects)
            if (o->user) PlaceObject(*o, valid && valid->raw ? valid : nullptr);
        engine_->Invalidate();
    }
    return true;
}

// Brings a field to the given graphic and id, doing nothing if it already has both. An empty field
// is filled, an occupied one replaced; occupied index 0 is refused.
bool FieldManager::SetFieldGraphic(int column, int row, int rawId, int id) {
    if (!engine_ || !engine_->IsInside(column, row)) return false;
    const int index = column + row * engine_->Width();
    ISOFIELD* f = engine_->GetField(column, row);
    const VALIDFIELD* valid = GetValidField(f->id);
    const RAWFIELD* raw = GetRawField(rawId);
    if (f->id == id && valid && valid->raw == raw) return true;
    if (f->id == -1) {
        // Checked here so that an id in use elsewhere gives a quiet false and not AddField's error
        // message.
        if (valid_.count(id)) return false;
        const bool added = AddField(rawId, column, row, id) == id;
        engine_->Invalidate();
        return added;
    }
    if (index == 0) return false;
    return Replace(index, raw, id, false);
}

} // namespace corv
