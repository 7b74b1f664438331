#include "platform/ios/IAPInterface.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/NativeMessages.h"
#include "platform/ios/IAPManager.h"
#include "platform/ios/KeychainManager.h"
#include "platform/ios/NativeText.h"
#include "sim/ios/Foundation.h"
#include "sim/ios/SystemLog.h"

namespace platform {

namespace {
void Log(const std::string& line) { sim::SystemLog::Shared().Log(line); }

std::optional<std::pair<std::string, std::string>>& TheReceiver() {
  static std::optional<std::pair<std::string, std::string>> receiver;
  return receiver;
}

// A present, non-empty text.
std::optional<std::string> Present(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

void SetIfPresent(core::JsonMap& doc, std::string key, const std::optional<std::string>& value) {
  if (auto v = Present(value)) doc.Set(std::move(key), *v);
}
}  // namespace

bool IAPInterface::SystemTooOld() {
  return std::floor(sim::SystemInfo::Shared().foundationVersionNumber()) < kMinimumFoundationVersion;
}

void IAPInterface::SetReceiver(std::string objectName, std::string methodName) {
  TheReceiver() = std::make_pair(std::move(objectName), std::move(methodName));
}

std::optional<std::pair<std::string, std::string>> IAPInterface::Receiver() { return TheReceiver(); }

void ResetPurchaseBridgeForRestart() {
  TheReceiver().reset();
  IAPManager::SetInstance(nullptr);
}

core::JsonMap IAPInterface::RefusedDocument(std::string_view code, std::string_view productId, std::string_view orderId) {
  core::JsonMap doc{{"response", std::string(code)}};
  SetIfPresent(doc, "productId", std::string(productId));
  SetIfPresent(doc, "orderId", std::string(orderId));
  return doc;
}

core::JsonMap IAPInterface::CompletedDocument(const sim::PaymentTransaction& t, std::optional<std::string> receipt) {
  core::JsonMap doc{{"response", "0"}};
  SetIfPresent(doc, "receipt", receipt);
  SetIfPresent(doc, "transactionId", t.transactionIdentifier());
  SetIfPresent(doc, "productId", t.payment().productIdentifier);
  auto order = Present(t.payment().applicationUsername);
  if (!order) order = KeychainManager::Load(t.payment().productIdentifier);
  SetIfPresent(doc, "orderId", order);
  return doc;
}

core::JsonMap IAPInterface::FailedDocument(const sim::PaymentTransaction& t) {
  core::JsonMap doc{{"response", "4"}};
  if (t.error()) doc.Set("error", std::to_string(t.error()->code));
  SetIfPresent(doc, "transactionId", t.transactionIdentifier());
  SetIfPresent(doc, "productId", t.payment().productIdentifier);
  SetIfPresent(doc, "orderId", t.payment().applicationUsername);
  return doc;
}

void IAPInterface::IOSVersionIsTooLow() { SendMessageToUnity(PrettyJson(core::JsonMap{{"response", "5"}})); }

void IAPInterface::BuyRequestFailed(std::string_view code, std::string_view productId, std::string_view orderId) {
  std::string text = PrettyJson(RefusedDocument(code, productId, orderId));
  Log("BuyRequest Failed: " + text);
  SendMessageToUnity(text);
}

void IAPInterface::TransactionCompleted(const sim::PaymentTransaction& t) {
  auto receipt = GetReceiptData();
  core::JsonMap doc = CompletedDocument(t, receipt);
  // The receipt proves the purchase to anyone who holds it: the log gets the document without it.
  core::JsonMap logged;
  for (const auto& [key, value] : doc)
    if (key != "receipt") logged.Set(key, value);
  Log("Transaction Completed: " + PrettyJson(logged));
  if (!receipt) {
    Log("ReceiptData ERROR");
    return;
  }
  SendMessageToUnity(PrettyJson(doc));
}

void IAPInterface::TransactionFailed(const sim::PaymentTransaction& t) {
  std::string text = PrettyJson(FailedDocument(t));
  Log("Transaction Failed: " + text);
  SendMessageToUnity(text);
}

void IAPInterface::SendMessageToUnity(std::string_view json) {
  const auto& receiver = TheReceiver();
  if (!receiver) {
    Log("IAP result dropped: no receiver");
    return;
  }
  engine::EngineSendMessage(receiver->first, receiver->second, json);
}

std::optional<std::string> IAPInterface::GetReceiptData() {
  std::ifstream in(sim::AppStoreReceiptPath(), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return sim::Base64Encode(buffer.str());
}

}  // namespace platform

using platform::IAPInterface;
using platform::IAPManager;
using platform::KeychainManager;

namespace {
std::string ArgText(const char* text) { return std::string(platform::NativeArg(text).value_or("")); }
}  // namespace

extern "C" void IAPInit(const char* objectName, const char* methodName) {
  IAPInterface::SetReceiver(ArgText(objectName), ArgText(methodName));
  if (IAPInterface::SystemTooOld()) {
    IAPInterface::IOSVersionIsTooLow();
    return;
  }
  // One observer for the life of the process: a second call must not report everything twice.
  if (IAPManager::Instance()) return;
  auto manager = std::make_shared<IAPManager>();
  IAPManager::SetInstance(manager);
  manager->AttachObserver();
}

extern "C" int IAPCanMakePayment() {
  if (IAPInterface::SystemTooOld()) {
    IAPInterface::IOSVersionIsTooLow();
    return 0;
  }
  auto manager = IAPManager::Instance();
  return manager && manager->CanMakePayment() ? 1 : 0;
}

extern "C" void IAPBuy(const char* productId, const char* orderId) {
  if (IAPInterface::SystemTooOld()) {
    IAPInterface::IOSVersionIsTooLow();
    return;
  }
  std::string product = ArgText(productId), order = ArgText(orderId);
  auto manager = IAPManager::Instance();
  // A purchase refused because another is in flight must leave that one's order id in place.
  if (manager && manager->RefusalCode()) {
    manager->BuyRequest(product, order);
    return;
  }
  // The product's pending order becomes this one; a purchase without an order leaves none, so
  // that its transaction is finished by its product and not held to an earlier order.
  if (!product.empty()) {
    if (order.empty())
      KeychainManager::Delete(product);
    else
      KeychainManager::Save(product, order);
  }
  if (manager) manager->BuyRequest(product, order);
}

extern "C" void IAPFinish(const char* productId, const char* orderId) {
  if (IAPInterface::SystemTooOld()) {
    IAPInterface::IOSVersionIsTooLow();
    return;
  }
  std::string product = ArgText(productId), order = ArgText(orderId);
  std::optional<std::string> kept;
  if (!product.empty()) kept = KeychainManager::Load(product);
  if (kept && kept->empty()) kept.reset();
  // The product's keychain item belongs to one order: another order's stays.
  if (!product.empty() && kept == order) KeychainManager::Delete(product);
  if (auto manager = IAPManager::Instance()) manager->FinishTransaction(product, order, kept);
}

extern "C" void IAPCheckTransactions() {
  if (IAPInterface::SystemTooOld()) {
    IAPInterface::IOSVersionIsTooLow();
    return;
  }
  if (auto manager = IAPManager::Instance()) manager->CheckTransactions();
}
