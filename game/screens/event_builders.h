// Builders of the timed events' objects on a board screen, each wired to its
// system and hidden at start.
//
// Main board (object paths from the scene root, for automation):
//   GameField/EventButton_<scene>            holder (always active) of
//       .../button                           the button (shown by the event's rules)
//       .../button/active/timer              time to the end (running event)
//       .../button/inactive/timerto          time to the start (announced event)
//   GameField/BottomBar/EventButton_<scene>_board   the same, shown on the board
//   .../deliveryRushPlayContainer/deliveryRushPlay   the rush button on the board, in the
//       customers row's first child when there is a row, else GameField/DeliveryRushPlayContainer
//       (children "checkmark" and "label")
//   GameField/deliveryRushMainScreen         the rush button of the location view
//   GameField/DeliveryRush/frame/{title,text,awesome}   the rush's intro window
//   GameField/DeliveryRushInfo/frame/{title,time,stageBar/fill,stageProgress,
//       item0..item5/{button,icon,checkmark},reward/{rewardIcon,rewardCount,stage},
//       send,claimWindow/claim,close}                  back = background
//   GameField/TheFair_<scene>                the event window:
//       frame/{title,points,currency,startinObj/startin,endinObj/endin,needLvlObj,
//              scroll/content/rewards/{claim,rung1..,more},letsgo,closeButton,close,
//              revenue/{earnings,closeRevenue}}      back = background
// Event board: GameField/BottomBar/EventButton_<scene> (in the event scene itself),
//   GameField/TheFair_<scene>, GameField/TopBar/maingame (back to the main game).
#pragma once
#include <string>

#include "engine/core/vec.h"

namespace mc {

struct BoardScreen;
struct EventSpec;
class DeliveryRush;
class DeliveryRushInfo;
class EventButton;
class GameField;
class GameObject;
class TheFair;

TheFair* BuildTheFair(GameObject* parent, const EventSpec& def);
DeliveryRush* BuildDeliveryRush(GameObject* parent);
DeliveryRushInfo* BuildDeliveryRushInfo(GameObject* parent);
EventButton* BuildEventButton(GameObject* parent, const std::string& name, const EventSpec& def, Vec3 at,
                              float side, GameField& field, TheFair* window);

// Adds the event pieces to a built board screen; returns the fault of broken
// event content (nothing is added then).
std::string BuildEvents(BoardScreen& screen, const std::string& contentDir);

}  // namespace mc
