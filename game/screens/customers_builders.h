// Builders of the customers' part of the board screen: the customers row and
// its card template, the "wow"
// pictures, the tutorial overlay with its hand markers, the shop, the
// collection and the character window, the collection button; and the
// links that hand the board these systems.
//
// Object names (paths from the scene root, for automation):
//   GameField/Customers                the row's view (scrolled by dragging)
//   GameField/Customers/Row            customersArea; child 0 deliveryRushPlayContainer,
//                                      then the cards, each named after its character
//                                      (the template is GameField/Templates/CustomerSlot):
//       <character>/{portrait,xpIcon,rewardFrame/{coinSlot/coinIcon,reward},
//                     ordersFrame/orders/slot<i>/{icon,check},completeOrder}
//   GameField/Tutorial                 the overlay: {shade0..3,visibleArea,frame/text,hand}
//   GameField/{a..h,shelf1,shelf2,map1,map2,inv1,inv2}   the hand's markers
//   GameField/Wow<1..3>                the "wow" pictures
//   GameField/BottomBar/collectables   the collection button
//   GameField/Shop/frame/{title,timer,container/slot<i>/{icon,left,buyGem,buyCoin,buyFree,
//                         checkmark},renew,close}
//   GameField/Collection/frame/{title,list/<character>/{avatar,unknown,lvl,ordersleft},close}
//   GameField/CustomerInfo/frame/{header,info,avatar,lvl,nextLvl,coins,bar/expFill,expProgress,
//       missingCards,ordersleft,container,upgrade,upgrade/upgradePrice,confirmation/{...},
//       help1..help4,help4_levelup,addLvl,addPlates,close}
#pragma once

namespace mc {

struct BoardScreen;
class CustomerSlot;
class GameObject;
class Shop;
class CustomerInfo;
class Characters;
class Tutorial;

// Adds everything above to a built board screen and wires it.
void BuildCustomersScreen(BoardScreen& s);

// Single parts, for tests that build one of them.
CustomerSlot* BuildCustomerSlot(GameObject* parent);
Shop* BuildShop(GameObject* parent);
Characters* BuildCharacters(GameObject* parent);
CustomerInfo* BuildCustomerInfo(GameObject* parent);
Tutorial* BuildTutorial(GameObject* parent);

}  // namespace mc
