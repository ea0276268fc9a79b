/*
 * Draws a pointed bubble with a title and an icon that slides vertically through it without end.
 * The constructor builds the clipped container, the label and the image view, ties them together
 * with constraints and sizes the view; the outline and the slide wait for willPaint, which works
 * from the bounds set by then. Two constraints, start and end, hold the icon just outside opposite
 * edges of the container, and the slide swaps which of them is active. A changed icon resizes the
 * bubble and stops the slide, and the next paint fits the outline and starts it again.
 */
#include "sdk/navigationoverlay/ZQRInstructionOverlayView.h"

#include "sdk/parameters/ZQRThemeLoader.h"

#include "platform/animation/ViewAnimation.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/ShapeLayer.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <cmath>

namespace {

// Between the bubble's edges and its content; the leading inset leaves room for the pointer.
constexpr double scInset = 5.0;
// The tip's 14 plus the inset of 5: the content begins inside the widening pointer, 10 points
// before the box does.
constexpr double scLeadingInset = 19.0;
// The pointer's tip and the box's leading edge, in from the bubble's leading edge.
constexpr double scTip = 14.0;
constexpr double scBoxStart = 29.0;
constexpr double scCornerRadius = 3.0;
// The slide: the icon enters fast, lingers in the middle of the bubble and leaves fast.
constexpr double scSlideDuration = 2.0;
// The two control points mirror each other, so half the duration, 1 second, falls at half the way.
constexpr platform::ViewAnimation::TimingCurve scSlideCurve{0.0, 0.97, 1.0, 0.03};

} // namespace

ZQRInstructionOverlayView::ZQRInstructionOverlayView(const std::string& title,
                                                     const std::shared_ptr<const platform::Image>& image,
                                                     bool animateUp, std::weak_ptr<ZQRThemeLoader> theme)
    : platform::View(platform::Rect{}), mAnimateUp(animateUp), mThemeLoader(std::move(theme))
{
    // The view itself stays transparent, so that the map shows around the pointer and the rounded
    // corners; the visible fill comes from the shape layer.
    setBackgroundColor(platform::Color{0, 0, 0, 0});
    setOpaque(false);
    mViewContainer = std::make_shared<platform::View>(platform::Rect{});
    // Constraints derived from the zero frame would otherwise compete with those of
    // createConstraints; the label and the image view need the same setting.
    mViewContainer->setTranslatesAutoresizingMaskIntoConstraints(false);
    mViewContainer->setBackgroundColor(platform::Color{0, 0, 0, 0});
    mViewContainer->setClipsToBounds(true);
    addSubview(mViewContainer);

    mTitle = std::make_shared<platform::Label>();
    mTitle->setTranslatesAutoresizingMaskIntoConstraints(false);
    mTitle->setText(title);
    mTitle->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    // Without a loader or an inverse accent colour the label keeps its own text colour.
    if (const std::shared_ptr<ZQRThemeLoader> themeLoader = mThemeLoader.lock())
        if (const std::optional<platform::Color> color = themeLoader->colorAccentInverse())
            mTitle->setTextColor(*color);
    mViewContainer->addSubview(mTitle);

    mImage = std::make_shared<platform::ImageView>();
    mImage->setTranslatesAutoresizingMaskIntoConstraints(false);
    mImage->setContentMode(platform::ImageView::ContentMode::eScaleAspectFill);
    if (image)
        mImage->setImage(*image);
    mViewContainer->addSubview(mImage);

    // Made once, here, rather than at each move to a superview: a second set would keep the first set's
    // start position active, and the two would fight the slide each time the bubble is shown again.
    createConstraints();
    // Last, because it measures the title and the icon set above.
    fitSize();
}

std::shared_ptr<ZQRInstructionOverlayView>
ZQRInstructionOverlayView::make(const std::string& title, const std::shared_ptr<const platform::Image>& image,
                                bool animateUp, std::weak_ptr<ZQRThemeLoader> theme)
{
    return std::make_shared<ZQRInstructionOverlayView>(title, image, animateUp, std::move(theme));
}

ZQRInstructionOverlayView::~ZQRInstructionOverlayView()
{
    // The slide's completion finds the view gone; nothing is left ticking for it.
    platform::ViewAnimation::removeAllAnimations(*mImage);
}

// Icon and title stand side by side and fill the container's width, while the title alone gives
// its height: a taller icon is clipped, not fitted. The icon's vertical place comes solely from
// the start or the end constraint, so one of them has to be active whenever the view is laid out.
void ZQRInstructionOverlayView::createConstraints()
{
    platform::View& container = *mViewContainer;
    platform::LayoutConstraint::activate({
        container.topAnchor().constraintEqualTo(topAnchor(), scInset),
        container.bottomAnchor().constraintEqualTo(bottomAnchor(), -scInset),
        container.trailingAnchor().constraintEqualTo(trailingAnchor(), -scInset),
        container.leadingAnchor().constraintEqualTo(leadingAnchor(), scLeadingInset),
        mTitle->centerYAnchor().constraintEqualTo(container.centerYAnchor()),
        mTitle->trailingAnchor().constraintEqualTo(container.trailingAnchor()),
        container.heightAnchor().constraintEqualTo(mTitle->heightAnchor()),
        mImage->leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        mTitle->leadingAnchor().constraintEqualTo(mImage->trailingAnchor()),
    });
    // The icon starts and ends outside the container, where the clipping hides it.
    if (mAnimateUp) {
        // Going up, the icon's top begins at the container's bottom and its bottom finishes at the
        // container's top. With a container 20 high and an icon 24 high it travels 44 points.
        mStartTopAnchor = mImage->topAnchor().constraintEqualTo(container.bottomAnchor());
        mEndTopAnchor = mImage->bottomAnchor().constraintEqualTo(container.topAnchor());
    } else {
        mStartTopAnchor = mImage->bottomAnchor().constraintEqualTo(container.topAnchor());
        mEndTopAnchor = mImage->topAnchor().constraintEqualTo(container.bottomAnchor());
    }
    mStartTopAnchor->setActive(true);
}

// Computes the size the constraints need. An icon 24 wide and a title of 60 by 20 give 19 + 24 +
// 60 + 5 = 108 wide and 20 + 10 = 30 high; from the initial empty frame at 0, 0 the origin moves
// to -54, -15, so the centre stays at 0, 0. Insets changed in createConstraints must be changed
// here too.
void ZQRInstructionOverlayView::fitSize()
{
    const platform::Size title = mTitle->intrinsicContentSize();
    const platform::Size icon = mImage->intrinsicContentSize();
    // A negative measure counts as 0, so a missing icon or title cannot shrink the bubble below
    // its insets.
    const double titleWidth = std::max(0.0, title.width), titleHeight = std::max(0.0, title.height);
    const double iconWidth = std::max(0.0, icon.width);
    const platform::Size size{scLeadingInset + iconWidth + titleWidth + scInset, titleHeight + 2 * scInset};
    const platform::Rect& frame = getFrame();
    if (frame.size == size)
        return;
    // About the same centre: the overlay view manager places it by its centre.
    setFrame(platform::Rect{{frame.origin.x + (frame.size.width - size.width) / 2,
                             frame.origin.y + (frame.size.height - size.height) / 2},
                            size});
}

void ZQRInstructionOverlayView::updateImage(const std::shared_ptr<const platform::Image>& image)
{
    mImage->setImage(image ? *image : platform::Image());
    // Before fitSize, which measures the icon again to find the new width.
    mImage->invalidateIntrinsicContentSize();
    fitSize();
    // The slide's frames were those of the old icon: it starts again, fitted, at the next paint.
    if (mAnimationInProgress)
        platform::ViewAnimation::removeAllAnimations(*mImage);
}

// Starts at the pointer's tip and goes along the top edge first. For 108 by 30, left to right, it
// runs from 14, 15 to 29, 0, along the top to 105, 0, round to 108, 3, down to 108, 27, round to
// 105, 30 and back to 29, 30; closing it draws the pointer's lower side.
platform::ShapePath ZQRInstructionOverlayView::createBackgroundPath(double width, double height, bool rightToLeft)
{
    const double w = width, h = height, r = scCornerRadius;
    platform::ShapePath path;
    if (!rightToLeft) {
        path.moveTo({scTip, h / 2});
        path.lineTo({scBoxStart, 0});
        path.lineTo({w - r, 0});
        path.addArc({w - r, r}, r, 3 * M_PI / 2, 0, true);
        path.lineTo({w, h - r});
        path.addArc({w - r, h - r}, r, 0, M_PI / 2, true);
        path.lineTo({scBoxStart, h});
    } else {
        path.moveTo({w - scTip, h / 2});
        path.lineTo({w - scBoxStart, 0});
        path.lineTo({r, 0});
        // The mirrored outline goes round its corners the other way: from the top of the circle
        // (3π/2) to its left (π), hence the false.
        path.addArc({r, r}, r, 3 * M_PI / 2, M_PI, false);
        path.lineTo({0, h - r});
        path.addArc({r, h - r}, r, M_PI, M_PI / 2, false);
        path.lineTo({w - scBoxStart, h});
    }
    path.close();
    return path;
}

// Runs at every paint, so both steps have to cope with being repeated: the outline is kept while
// the bounds are unchanged, and a slide in progress is left alone.
void ZQRInstructionOverlayView::willPaint()
{
    createAndInsertBackground();
    startAnimationIfNotInProgress();
}

void ZQRInstructionOverlayView::createAndInsertBackground()
{
    createBackgroundShape();
    createBackgroundShadow();
    insertBackground();
}

void ZQRInstructionOverlayView::createBackgroundShape()
{
    const platform::Rect& bounds = getBounds();
    const bool rightToLeft = platform::Application::sharedApplication().isRightToLeft();
    if (!mShape) {
        mShape = std::make_shared<platform::ShapeLayer>();
        if (const std::shared_ptr<ZQRThemeLoader> themeLoader = mThemeLoader.lock())
            if (const std::optional<platform::Color> color = themeLoader->colorAccent())
                mShape->setFillColor(*color);
    } else if (mShape->getFrame() == bounds) {
        return;
    }
    // Again when the bubble was resized (an icon that came later): the outline follows, the colour stays.
    mShape->setPath(createBackgroundPath(bounds.size.width, bounds.size.height, rightToLeft));
    // Also records the size the path was made for; the comparison above reads it at the next
    // paint.
    mShape->setFrame(bounds);
}

void ZQRInstructionOverlayView::createBackgroundShadow()
{
    if (!mShape)
        return;
    mShape->setShadowRadius(1.0);
    mShape->setShadowOpacity(0.3f);
    mShape->setShadowColor(platform::Color{0, 0, 0, 1});
    mShape->setShadowOffset(platform::Size{0, 1});
}

void ZQRInstructionOverlayView::insertBackground()
{
    // At the bottom of the layers, so that the fill does not cover the title and the icon.
    insertSublayer(mShape, 0);
}

void ZQRInstructionOverlayView::startAnimationIfNotInProgress()
{
    if (!isAnimationInProgress())
        animateImage();
}

// The end constraint goes off before the start one comes on, as both together would demand two
// places of the icon at once. This first layout lies outside the animated block, so the icon jumps
// to its start unseen, and only the change made inside the block is animated.
void ZQRInstructionOverlayView::animateImage()
{
    mEndTopAnchor->setActive(false);
    mStartTopAnchor->setActive(true);
    layoutIfNeeded();
    platform::ViewAnimation::Options options;
    options.mCurve = scSlideCurve;
    options.mRepeat = true;
    // Empty if the view is not owned by a shared_ptr; the completion could then not clear the
    // flag, and the slide would not start again after updateImage.
    const std::weak_ptr<ZQRInstructionOverlayView> weak = weak_from_this();
    platform::ViewAnimation::animate(
        scSlideDuration, options,
        [this] {
            mStartTopAnchor->setActive(false);
            mEndTopAnchor->setActive(true);
            layoutIfNeeded();
        },
        [weak](bool) {
            if (const std::shared_ptr<ZQRInstructionOverlayView> view = weak.lock())
                view->mAnimationInProgress = false;
        });
    mAnimationInProgress = true;
}
