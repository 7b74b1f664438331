#include "platform/ios/IAPRequest.h"

#include "platform/ios/IAPInterface.h"
#include "platform/ios/NativeText.h"
#include "sim/ios/SystemLog.h"

namespace platform {

namespace {
void Log(const std::string& line) { sim::SystemLog::Shared().Log(line); }
}  // namespace

std::shared_ptr<IAPRequest> IAPRequest::Make(std::string_view productId, std::string_view orderId) {
  return std::shared_ptr<IAPRequest>(new IAPRequest(productId, orderId));
}

IAPRequest::IAPRequest(std::string_view productId, std::string_view orderId) : productId_(productId), orderId_(orderId) {
  Log("BuyRequest init, productId: " + productId_ + ", orderId: " + orderId_);
}

void IAPRequest::Start() {
  request_ = sim::ProductsRequest::Make({productId_});
  request_->SetDelegate(weak_from_this());
  request_->Start();
  Log("BuyRequest start, productId: " + productId_ + ", orderId: " + orderId_);
}

void IAPRequest::productsRequestDidReceiveResponse(sim::ProductsRequest&, const sim::ProductsResponse& response) {
  Log("BuyRequest Ended.");
  auto queue = sim::PaymentQueue::Default();
  if (response.products.size() == 1 && response.products[0].productIdentifier == productId_ && queue) {
    sim::Payment payment;
    payment.productIdentifier = productId_;
    if (!orderId_.empty()) payment.applicationUsername = orderId_;
    queue->addPayment(std::move(payment));
    Log("BuyRequest addPayment, productId: " + productId_ + ", orderId: " + orderId_);
  } else {
    IAPInterface::BuyRequestFailed("3", productId_, orderId_);
  }
  finished_ = true;
}

void IAPRequest::requestDidFailWithError(sim::ProductsRequest&, const sim::StoreError& error) {
  // A request that cannot reach the store ends the pending state, or every later purchase of the
  // run would answer "1"; the scripts hear that the product could not be had, with the error.
  finished_ = true;
  Log("BuyRequest request failed, error: " + std::to_string(error.code));
  core::JsonMap doc = IAPInterface::RefusedDocument("3", productId_, orderId_);
  doc.Set("error", std::to_string(error.code));
  std::string text = PrettyJson(doc);
  Log("BuyRequest Failed: " + text);
  IAPInterface::SendMessageToUnity(text);
}

}  // namespace platform
