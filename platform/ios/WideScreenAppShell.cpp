#include "platform/ios/WideScreenAppShell.h"

#include "sim/ios/MainBundle.h"

namespace platform {

bool WideScreen::IsWide() {
  sim::Rect b = sim::UIScreen::Main().bounds();
  if (b.height <= 0) return false;
  return b.width / b.height > kRatio;
}

bool UnityViewControllerBase::prefersStatusBarHidden() const { return !WideScreen::IsWide(); }

std::shared_ptr<UnityView> UnityView::InitFromMainScreen() {
  sim::Rect frame = sim::UIScreen::Main().bounds();
  if (WideScreen::IsWide()) frame.width -= 2 * WideScreen::kSideInset;
  std::shared_ptr<UnityView> view(new UnityView());
  view->SetFrame(frame);
  view->contentScaleFactor = sim::UIScreen::Main().scale();
  return view;
}

std::shared_ptr<sim::UIView> UnityAppController::SideBar(sim::Rect frame, std::string_view image) {
  auto bar = sim::UIView::Make(frame);
  bar->backgroundColor = sim::Color::Black();
  // A missing image leaves the bar plain black.
  auto picture = sim::UIImage::ContentsOfFile(sim::MainBundle::Shared().resourcePath() / image);
  if (picture) bar->AddSubview(sim::UIImageView::Make(std::move(picture)));
  return bar;
}

bool UnityAppController::DidFinishLaunching() {
  sim::Rect b = sim::UIScreen::Main().bounds();
  if (WideScreen::IsWide()) {
    const double inset = WideScreen::kSideInset;
    window_ = sim::UIWindow::Make({inset, b.y, b.width - 2 * inset, b.height});
    // In window coordinates, outside its bounds: the window does not clip its subviews.
    window_->clipsToBounds = false;
    window_->AddSubview(SideBar({-inset, 0, inset, b.height}, WideScreen::kLeftImage));
    window_->AddSubview(SideBar({b.width - 2 * inset, 0, inset, b.height}, WideScreen::kRightImage));
  } else {
    window_ = sim::UIWindow::Make(b);
  }
  rootView_ = UnityView::InitFromMainScreen();
  auto controller = std::make_shared<UnityViewControllerBase>();
  controller->view = rootView_;
  window_->rootViewController = controller;
  window_->AddSubview(rootView_);
  window_->MakeKeyAndVisible();
  return true;
}

void UnityAppController::TransitionToViewController(std::shared_ptr<sim::UIViewController> controller) {
  if (!window_ || !controller) return;
  announcements_.emplace_back("willTransitionToViewController");
  window_->hidden = true;
  window_->hidden = false;
  if (auto old = window_->rootViewController; old && old->view) old->view->RemoveFromSuperview();
  window_->rootViewController = controller;
  controller->view = rootView_;
  window_->AddSubview(rootView_);
  if (!WideScreen::IsWide()) {
    sim::Rect screen = sim::UIScreen::Main().bounds();
    window_->SetBounds({0, 0, screen.width, screen.height});
    rootView_->SetBounds(window_->bounds());
    rootView_->SetCenter(window_->center());
  }
  window_->MakeKeyAndVisible();
  window_->LayoutIfNeeded();
  announcements_.emplace_back("didTransitionToViewController");
}

}  // namespace platform
