// Builders of the board screen's windows, each wired to its system and
// hidden at start. The board screen builder uses them; tests
// build single windows with them too.
//
// Object names inside a window (for automation paths):
//   <Window>/background        the dimmed area behind the frame (a button)
//   <Window>/frame             the frame the window animation scales
//   MessageBox/frame/{title,text,ok,cancel,okCenter,close}   back = background
//   PopupWindow/frame/text
//   Storage/frame/{title,container,close}   slots "slot" in container:
//       slot/{place,icon,info,buy,buy/price}                back = background
//   ItemInfo/frame/{title,container,creates,container1,close}
//       entries "slot": slot/{frame,back,icon,unknown,lvl}   back = background
//   BuyEnergy/frame/{title,energyIcon,amount,buy,buy/price,advert,advert/adAmount,close}
//   Coins/frame/{title,text,hint,play,close}                back = background
//   NewLevel/frame/{framePicture,newLvlIcon,title,lvlBox/{lvl,nextLvl,bar,bar/fill,exp},
//       rewards,reward,close,back,developer,developerPanel/...}
#pragma once

namespace mc {

class GameObject;
class MessageBox;
class PopupWindow;
class Storage;
class ItemInfo;
class BuyEnergy;
class Coins;
class NewLevel;

MessageBox* BuildMessageBox(GameObject* parent);
PopupWindow* BuildPopupWindow(GameObject* parent);
Storage* BuildStorage(GameObject* parent);
ItemInfo* BuildItemInfo(GameObject* parent);
BuyEnergy* BuildBuyEnergy(GameObject* parent);
Coins* BuildCoins(GameObject* parent);
NewLevel* BuildNewLevel(GameObject* parent);

}  // namespace mc
