/*
 * Keeps the year's turn report as a list of separately allocated records, with helpers that append
 * news or battle text to it. CurMessage points at the record most recently added, and Clear resets
 * it before freeing so it is not left pointing at a freed record.
 */
#include "game/turn_report.h"

#include <algorithm>

#include "game/game_state.h"

namespace kordalt {

TMesList Messages;
// Binds the read-only view to the same list, so readers see every Add.
constinit const TMesList& report_reader::Messages = kordalt::Messages;
TMessageRec* CurMessage = nullptr;
uint8_t BattleAttacker = 0;
uint8_t BattleDefender = 0;

TMessageRec* TMesList::Add(const TMessageRec& rec) {
    // Each record has its own allocation, so the pointer returned stays valid when the vector
    // grows.
    items_.push_back(std::make_unique<TMessageRec>(rec));
    return items_.back().get();
}

void TMesList::Clear() {
    for (const auto& item : items_)
        if (item.get() == CurMessage) CurMessage = nullptr;
    items_.clear();
}

void AddMessage(uint8_t kind, uint8_t gos, TColor color, const std::string& text) {
    TMessageRec rec{};
    rec.Kind = kind;
    rec.Gos = gos;
    rec.Color = color;
    rec.Text.Assign(text);
    CurMessage = Messages.Add(rec);
}

void AddBattleMessage(TColor color, const std::string& text) {
    // The attacker's copy comes before the defender's. A side of 0, a side above MaxGos, or a side
    // without a player gets no copy.
    for (const uint8_t side : {BattleAttacker, BattleDefender})
        if (side >= 1 && side <= MaxGos && Game.mGos[side].Player != 0)
            AddMessage(kBattleMessage, side, color, text);
}

void AddBattleText(const std::string& text) {
    const size_t cr = text.find('\r');
    if (cr == std::string::npos) {
        AddBattleMessage(clGreen, text);
        AddBattleMessage(clNavy, "");
        return;
    }
    AddBattleMessage(clGreen, text.substr(0, cr));
    // The part after the CR starts two characters later. std::min keeps the start within the
    // string when the CR is its last character.
    AddBattleMessage(clNavy, text.substr(std::min(cr + 2, text.size())));
}

std::string RecordField(const std::string& name) {
    std::string field = name;
    std::replace(field.begin(), field.end(), '~', '-');
    return field;
}

}  // namespace kordalt
