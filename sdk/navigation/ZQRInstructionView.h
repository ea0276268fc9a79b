#pragma once
#include "platform/views/View.h"

#include <memory>

namespace platform {
class ImageView;
class InterfaceOwner;
class Label;
} // namespace platform

// One instruction as the navigation view shows it, as a page of its strip and as a row of its list alike: the
// maneuver's icon at the leading edge and the instruction's text beside it. Made from the interface file
// "zqr_instruction_view". Main thread only.
class ZQRInstructionView : public platform::View
{
public:
    static constexpr const char* mscInterfaceFile = "zqr_instruction_view";
    static constexpr double mscIconSide = 40.0;
    static constexpr double mscMargin = 8.0;

    explicit ZQRInstructionView(const platform::Rect& frame = {});

    // The file's first top-level view, its outlets connected, placed by constraints (and its direct subviews
    // too); null (logged) when the file cannot be loaded.
    static std::shared_ptr<ZQRInstructionView> make();
    // Registers the interface file; once per process, whoever asks first.
    static void registerInterfaceFile();

    const std::shared_ptr<platform::Label>& getMDescription() const { return mDescription; }
    const std::shared_ptr<platform::ImageView>& getMIcon() const { return mIcon; }

    const char* getClassName() const override { return "ZQRInstructionView"; }

private:
    void addOutlets(platform::InterfaceOwner& owner);

    std::shared_ptr<platform::Label> mDescription;
    std::shared_ptr<platform::ImageView> mIcon;
};
