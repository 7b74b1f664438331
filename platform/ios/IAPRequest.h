#pragma once
// A products request for one product that, when the store answers with exactly that product,
// adds a payment carrying the order id as its application user name. It counts as finished once
// the store has answered either way, or the request failed.
#include <memory>
#include <string>
#include <string_view>

#include "sim/ios/StoreKit.h"

namespace platform {

class IAPRequest : public sim::ProductsRequestDelegate, public std::enable_shared_from_this<IAPRequest> {
 public:
  static std::shared_ptr<IAPRequest> Make(std::string_view productId, std::string_view orderId);

  void Start();
  void productsRequestDidReceiveResponse(sim::ProductsRequest& request, const sim::ProductsResponse& response) override;
  void requestDidFailWithError(sim::ProductsRequest& request, const sim::StoreError& error) override;

  const std::string& productIdentifier() const { return productId_; }
  const std::string& orderIdentifier() const { return orderId_; }
  bool finished() const { return finished_; }

 private:
  IAPRequest(std::string_view productId, std::string_view orderId);
  std::string productId_, orderId_;
  bool finished_ = false;
  std::shared_ptr<sim::ProductsRequest> request_;
};

}  // namespace platform
