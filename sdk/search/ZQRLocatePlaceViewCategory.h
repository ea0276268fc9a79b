#pragma once
#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform

// The chip of the chosen category on the search screen: its icon, its name and a close button, made from the
// interface file "zqr_locate_place_view_category". A plain holder of views; the search screen colours it,
// places it and binds the close button. Main thread only.
class ZQRLocatePlaceViewCategory
{
public:
    static constexpr const char* mscInterfaceFile = "zqr_locate_place_view_category";

    // Loads the file; every view stays null (logged) when it cannot be loaded.
    ZQRLocatePlaceViewCategory();
    ~ZQRLocatePlaceViewCategory();

    const std::shared_ptr<platform::View>& getMNibContainerView() const { return mNibContainerView; }
    const std::shared_ptr<platform::ImageView>& getMImageView() const { return mImageView; }
    const std::shared_ptr<platform::Label>& getMTextLabel() const { return mTextLabel; }
    const std::shared_ptr<platform::Button>& getMClose() const { return mClose; }

private:
    std::shared_ptr<platform::View> mNibContainerView;
    std::shared_ptr<platform::ImageView> mImageView;
    std::shared_ptr<platform::Label> mTextLabel;
    std::shared_ptr<platform::Button> mClose;
};
