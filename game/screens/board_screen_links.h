// The answer to a board's questions about the screen built around it
// (links::BoardScreenLink, game/common/links.h): a component on the board's
// object that the board screen builder fills with the parts it built and
// binds to GameField::screen. Each answer hands the call to the part named;
// a part this screen does not have (an event board has no delivery rush, no
// new-cafe window) does nothing.
#pragma once
#include <string>

#include "engine/core/game_object.h"
#include "game/common/links.h"

namespace mc {

class BoardButtons;
class BuyEnergy;
class CustomerInfo;
class Customers;
class DeliveryRush;
class DeliveryRushInfo;
class EnergyRecharge;
class GameField;
class InfoPanel;
class InventoryButton;
class LevelBar;
class NewCafe;
class Shop;

class BoardScreenLinks : public ComponentOf<BoardScreenLinks>, public links::BoardScreenLink {
 public:
  Ref<GameField> board;
  // The bar buttons and the board's own parts the start-up wires.
  Ref<BoardButtons> buttons;
  Ref<InventoryButton> inventory;
  Ref<InfoPanel> infoPanel;
  // The customers' parts.
  Ref<Customers> customers;
  Ref<Shop> shop;
  Ref<CustomerInfo> customerInfo;
  Ref<LevelBar> levelBar;
  Ref<EnergyRecharge> energy;
  Ref<BuyEnergy> buyEnergy;
  // The events' and the locations' parts (main board only).
  Ref<DeliveryRushInfo> rushInfo;
  Ref<DeliveryRush> rushIntro;
  bool eventButtons = false;
  Ref<NewCafe> newCafe;

  // Binds this screen to `board` (GameField::screen).
  void BindTo(GameField& board);

  void StartScreen() override;
  void PressMap() override;
  void PressRenovation() override;
  void UpdateCustomers() override;
  void RestoreCustomers() override;
  void ForgetCustomers() override;
  void UpdateOrders() override;
  bool IsOrdered(Tile* item) const override;
  void UpdateLevelBar() override;
  void UpdateEnergy() override;
  void ShowEnergyWindow() override;
  void ShowCustomerInfo(BoardCharacter* who, bool addExp) override;
  void UpdateDeliveryRush() override;
  bool DeliveryRushWants(const std::string& itemName) const override;
  void RefreshDeliveryRush() override;
  bool PushEventNotification() override;
  bool OpenNewLocation() override;

  void RemapRefs(const RefRemapper& r) override;
};

}  // namespace mc
