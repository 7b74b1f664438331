#include "sim/ios/UIKit.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace sim {

UIScreen& UIScreen::Main() {
  static UIScreen screen;
  return screen;
}

Rect UIScreen::bounds() const {
  std::lock_guard lock(mutex_);
  return bounds_;
}

double UIScreen::scale() const {
  std::lock_guard lock(mutex_);
  return scale_;
}

void UIScreen::SetBounds(Rect bounds) {
  std::lock_guard lock(mutex_);
  bounds_ = bounds;
}

void UIScreen::SetScale(double scale) {
  std::lock_guard lock(mutex_);
  scale_ = scale;
}

std::optional<UIImage> UIImage::ContentsOfFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto image = Image::FromData(buffer.str());
  if (!image) return std::nullopt;
  UIImage out{*image, 1, 0, 0};
  static const std::regex kScaled(R"(@([1-9])x$)");
  std::smatch m;
  std::string stem = path.stem().string();
  if (std::regex_search(stem, m, kScaled)) out.scale = std::stod(m[1].str());
  out.width = image->width / out.scale;
  out.height = image->height / out.scale;
  return out;
}

std::shared_ptr<UIView> UIView::Make(Rect frame) {
  std::shared_ptr<UIView> v(new UIView());
  v->SetFrame(frame);
  return v;
}

void UIView::SetFrame(Rect frame) {
  frame_ = frame;
  bounds_.width = frame.width;
  bounds_.height = frame.height;
  center_ = {frame.x + frame.width / 2, frame.y + frame.height / 2};
}

void UIView::SetBounds(Rect bounds) {
  bounds_ = bounds;
  frame_ = {center_.x - bounds.width / 2, center_.y - bounds.height / 2, bounds.width, bounds.height};
}

void UIView::SetCenter(Point center) {
  center_ = center;
  frame_.x = center.x - frame_.width / 2;
  frame_.y = center.y - frame_.height / 2;
}

void UIView::AddSubview(const std::shared_ptr<UIView>& view) {
  if (!view || view.get() == this) return;
  view->RemoveFromSuperview();
  subviews_.push_back(view);
  view->superview_ = weak_from_this();
}

void UIView::RemoveFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
  superview_.reset();
}

std::shared_ptr<UIImageView> UIImageView::Make(std::optional<UIImage> image) {
  std::shared_ptr<UIImageView> v(new UIImageView());
  if (image) v->SetFrame({0, 0, image->width, image->height});
  v->image_ = std::move(image);
  return v;
}

std::shared_ptr<UIWindow> UIWindow::Make(Rect frame) {
  std::shared_ptr<UIWindow> w(new UIWindow());
  w->SetFrame(frame);
  return w;
}

void UIWindow::MakeKeyAndVisible() {
  hidden = false;
  keyWindow = true;
  UIApplication::Shared().SetKeyWindow(std::static_pointer_cast<UIWindow>(shared_from_this()));
}

UIApplication& UIApplication::Shared() {
  static UIApplication app;
  return app;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
  std::lock_guard lock(mutex_);
  return keyWindow_;
}

void UIApplication::SetKeyWindow(std::shared_ptr<UIWindow> window) {
  std::lock_guard lock(mutex_);
  if (keyWindow_ && keyWindow_ != window) keyWindow_->keyWindow = false;
  keyWindow_ = std::move(window);
}

bool UIApplication::statusBarHidden() const {
  auto window = keyWindow();
  if (!window || !window->rootViewController) return false;
  return window->rootViewController->prefersStatusBarHidden();
}

}  // namespace sim
