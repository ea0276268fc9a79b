#pragma once

#include "platform/views/View.h"

#include <memory>
#include <string>

class ZQRThemeLoader;

namespace platform {
class ImageView;
class Label;
class LayoutConstraint;
class ShapeLayer;
class ShapePath;
struct Image;
} // namespace platform

// The bubble that names the floor a floor-changing instruction leads to, with its go-up or go-down icon
// sliding through it endlessly. It is an overlay view (ZQROverlayViewManager places it with the middle of its
// leading edge on the floor change), so its outline is a box from 29 points in from the leading edge to the
// trailing edge, with rounded trailing corners, and a pointer whose tip lies 14 points in from the leading
// edge at mid-height.
//
// It sizes itself to its content: the title's height plus 10 high, 19 + icon width + title width + 5 wide,
// again whenever the icon changes. Its outline is made, and its slide started, when it is first about to be
// painted (willPaint); the fill and shadow keep the theme's colour of that moment, the title the one of its
// creation. The slide runs until the view goes away. Main thread only.
class ZQRInstructionOverlayView : public platform::View,
                                  public std::enable_shared_from_this<ZQRInstructionOverlayView>
{
public:
    // Use make: the slide's completion reaches the view weakly.
    ZQRInstructionOverlayView(const std::string& title, const std::shared_ptr<const platform::Image>& image,
                              bool animateUp, std::weak_ptr<ZQRThemeLoader> theme);
    static std::shared_ptr<ZQRInstructionOverlayView> make(const std::string& title,
                                                           const std::shared_ptr<const platform::Image>& image,
                                                           bool animateUp, std::weak_ptr<ZQRThemeLoader> theme);
    ~ZQRInstructionOverlayView() override;

    const char* getClassName() const override { return "ZQRInstructionOverlayView"; }

    // A new icon (none leaves the icon empty); a slide under way starts again at the next paint, fitted to
    // the new size.
    void updateImage(const std::shared_ptr<const platform::Image>& image);

    // The outline in bounds of width `width` and height `height` (y downwards), mirrored for a right-to-left
    // layout.
    static platform::ShapePath createBackgroundPath(double width, double height, bool rightToLeft);

    void willPaint() override;

    const std::shared_ptr<platform::Label>& getTitle() const { return mTitle; }
    const std::shared_ptr<platform::ImageView>& getImage() const { return mImage; }
    const std::shared_ptr<platform::View>& getViewContainer() const { return mViewContainer; }
    // Null until the first paint.
    const std::shared_ptr<platform::ShapeLayer>& getShape() const { return mShape; }
    const std::shared_ptr<platform::LayoutConstraint>& getStartTopAnchor() const { return mStartTopAnchor; }
    const std::shared_ptr<platform::LayoutConstraint>& getEndTopAnchor() const { return mEndTopAnchor; }
    bool getAnimateUp() const { return mAnimateUp; }
    bool isAnimationInProgress() const { return mAnimationInProgress; }

private:
    void createConstraints();
    void fitSize();
    void createAndInsertBackground();
    void createBackgroundShape();
    void createBackgroundShadow();
    void insertBackground();
    void startAnimationIfNotInProgress();
    void animateImage();

    std::shared_ptr<platform::Label> mTitle;
    std::shared_ptr<platform::ImageView> mImage;
    std::shared_ptr<platform::View> mViewContainer;
    std::shared_ptr<platform::ShapeLayer> mShape;
    std::shared_ptr<platform::LayoutConstraint> mStartTopAnchor;
    std::shared_ptr<platform::LayoutConstraint> mEndTopAnchor;
    bool mAnimateUp;
    bool mAnimationInProgress = false;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
};
