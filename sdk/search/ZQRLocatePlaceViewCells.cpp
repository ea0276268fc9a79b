/*
 * Builds in code the two kinds of table row and the category chip of the search screen, and loads
 * them through the interface file registry as if they came from files. A builder function makes
 * the view tree, activates its constraints and connects the views by outlet name; the loading side
 * offers slots under the same names. For a row, the slots belong to a temporary cell, and the row
 * that the builder made then takes their contents over. The chip fills local slots and moves them
 * into its members once the load has succeeded. Registration has to come before the first load, so
 * both loading paths start with it.
 */
#include "sdk/search/ZQRLocatePlaceViewCells.h"

#include "platform/controls/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/InterfaceFiles.h"
#include "platform/views/Label.h"
#include "sdk/search/ZQRLocatePlaceViewCategory.h"

#include <iostream>
#include <mutex>
#include <vector>

using platform::ImageView;
using platform::InterfaceBuilder;
using platform::InterfaceFiles;
using platform::InterfaceOwner;
using platform::Label;
using platform::LayoutConstraint;
using platform::Rect;
using platform::View;

namespace {

constexpr double mscPlaceRowHeight = 64.0;
constexpr double mscCategoryRowHeight = 60.0;
// The search screen's groups area is 3 high without a chip and 43 with one, so the chip takes
// exactly the 40 it grows by.
constexpr double mscChipHeight = 40.0;

std::shared_ptr<Label> makeLabel(double fontSize, bool bold)
{
    auto label = std::make_shared<Label>();
    label->setFontSize(fontSize);
    label->setBold(bold);
    return label;
}

// Image on the left, the place's name beside it, building and floor on a second line. In a content
// view 320 wide and 64 high the image spans 8 to 48 across and 12 to 52 down, and the name runs
// from 60 to 312. The row has to be the first view returned, because loadCell takes the front one
// and casts it to the row class.
std::vector<std::shared_ptr<View>> buildPlaceCell(InterfaceBuilder& builder)
{
    // The reuse identifier is set here from the class's constant; the builder receives no
    // identifier from whoever asked for the row.
    auto cell = std::make_shared<ZQRLocatePlaceViewPlaceCell>(ZQRLocatePlaceViewPlaceCell::mscReuseIdentifier);
    cell->setFrame(Rect{{0, 0}, {320, mscPlaceRowHeight}});
    cell->setAccessibilityIdentifier("zqr.locatePlace.placeRow");
    View& content = cell->getContentView();
    auto image = std::make_shared<ImageView>();
    image->setContentMode(ImageView::ContentMode::eScaleAspectFit);
    auto place = makeLabel(16, true);
    auto building = makeLabel(13, false);
    auto floor = makeLabel(13, false);
    for (const std::shared_ptr<View>& view : std::vector<std::shared_ptr<View>>{image, place, building, floor})
        content.addSubview(view);
    // The views are already in the content view at this point, so both ends of each constraint sit
    // in one tree. The building label has no trailing edge of its own: the floor label follows it
    // by 8 and must end at least 8 before the content's edge, so on a row 320 wide the two share
    // 244 between them.
    LayoutConstraint::activate({
        image->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
        image->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        image->widthAnchor().constraintEqualToConstant(40),
        image->heightAnchor().constraintEqualToConstant(40),
        place->leadingAnchor().constraintEqualTo(image->trailingAnchor(), 12),
        place->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        place->topAnchor().constraintEqualTo(content.topAnchor(), 10),
        building->leadingAnchor().constraintEqualTo(place->leadingAnchor()),
        building->topAnchor().constraintEqualTo(place->bottomAnchor(), 4),
        floor->leadingAnchor().constraintEqualTo(building->trailingAnchor(), 8),
        floor->topAnchor().constraintEqualTo(building->topAnchor()),
        floor->trailingAnchor().constraintLessThanOrEqualTo(content.trailingAnchor(), -8),
    });
    // The names are plain strings that must match those in addOutlets letter for letter; the
    // compiler does not notice a mismatch.
    builder.connectOutlet("mImageView", image);
    builder.connectOutlet("mPlaceLabel", place);
    builder.connectOutlet("mBuildingTextLabel", building);
    builder.connectOutlet("mFloorTextLabel", floor);
    return {cell};
}

// Works like buildPlaceCell, with four border views added. At 320 by 60 the image spans 12 to 48
// both across and down, and the name and the count below it run from 60 to 308.
std::vector<std::shared_ptr<View>> buildCategoryCell(InterfaceBuilder& builder)
{
    auto cell =
        std::make_shared<ZQRLocatePlaceViewCategoryCell>(ZQRLocatePlaceViewCategoryCell::mscReuseIdentifier);
    cell->setFrame(Rect{{0, 0}, {320, mscCategoryRowHeight}});
    cell->setAccessibilityIdentifier("zqr.locatePlace.categoryRow");
    View& content = cell->getContentView();
    auto image = std::make_shared<ImageView>();
    image->setContentMode(ImageView::ContentMode::eScaleAspectFit);
    auto name = makeLabel(16, true);
    auto count = makeLabel(13, false);
    // The borders start with empty frames and get position and thickness from the constraints
    // alone. All four are made for every row; nothing here colours them or hides the top one.
    auto top = std::make_shared<View>(Rect{});
    auto right = std::make_shared<View>(Rect{});
    auto bottom = std::make_shared<View>(Rect{});
    auto left = std::make_shared<View>(Rect{});
    for (const std::shared_ptr<View>& view :
         std::vector<std::shared_ptr<View>>{image, name, count, top, right, bottom, left})
        content.addSubview(view);
    LayoutConstraint::activate({
        image->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 12),
        image->centerYAnchor().constraintEqualTo(content.centerYAnchor()),
        image->widthAnchor().constraintEqualToConstant(36),
        image->heightAnchor().constraintEqualToConstant(36),
        name->leadingAnchor().constraintEqualTo(image->trailingAnchor(), 12),
        name->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -12),
        name->topAnchor().constraintEqualTo(content.topAnchor(), 11),
        count->leadingAnchor().constraintEqualTo(name->leadingAnchor()),
        count->trailingAnchor().constraintEqualTo(name->trailingAnchor()),
        count->topAnchor().constraintEqualTo(name->bottomAnchor(), 3),
        // Rows stand edge to edge: each draws its bottom border, and only the first its top one.
        top->topAnchor().constraintEqualTo(content.topAnchor()),
        top->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        top->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        top->heightAnchor().constraintEqualToConstant(1),
        bottom->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        bottom->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        bottom->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        bottom->heightAnchor().constraintEqualToConstant(1),
        left->topAnchor().constraintEqualTo(content.topAnchor()),
        left->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        left->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        left->widthAnchor().constraintEqualToConstant(1),
        right->topAnchor().constraintEqualTo(content.topAnchor()),
        right->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        right->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        right->widthAnchor().constraintEqualToConstant(1),
    });
    builder.connectOutlet("mImageView", image);
    builder.connectOutlet("mTextLabel", name);
    builder.connectOutlet("mDetailedTextLabel", count);
    builder.connectOutlet("mTopBorder", top);
    builder.connectOutlet("mRightBorder", right);
    builder.connectOutlet("mBottomBorder", bottom);
    builder.connectOutlet("mLeftBorder", left);
    return {cell};
}

// The chip has a fixed height but no fixed width: its leading-to-trailing chain makes it as wide
// as the name needs. The fixed parts add up to 10 + 24 + 8 + 8 + 28 + 6 = 84, so a name 76 wide
// gives a chip of 160.
std::vector<std::shared_ptr<View>> buildCategoryChip(InterfaceBuilder& builder)
{
    auto chip = std::make_shared<View>(Rect{{0, 0}, {160, mscChipHeight}});
    auto image = std::make_shared<ImageView>();
    image->setContentMode(ImageView::ContentMode::eScaleAspectFit);
    auto name = makeLabel(15, false);
    auto close = std::make_shared<platform::Button>();
    for (const std::shared_ptr<View>& view : std::vector<std::shared_ptr<View>>{image, name, close})
        chip->addSubview(view);
    LayoutConstraint::activate({
        chip->heightAnchor().constraintEqualToConstant(mscChipHeight),
        image->leadingAnchor().constraintEqualTo(chip->leadingAnchor(), 10),
        image->centerYAnchor().constraintEqualTo(chip->centerYAnchor()),
        image->widthAnchor().constraintEqualToConstant(24),
        image->heightAnchor().constraintEqualToConstant(24),
        name->leadingAnchor().constraintEqualTo(image->trailingAnchor(), 8),
        name->centerYAnchor().constraintEqualTo(chip->centerYAnchor()),
        close->leadingAnchor().constraintEqualTo(name->trailingAnchor(), 8),
        close->centerYAnchor().constraintEqualTo(chip->centerYAnchor()),
        close->widthAnchor().constraintEqualToConstant(28),
        close->heightAnchor().constraintEqualToConstant(28),
        close->trailingAnchor().constraintEqualTo(chip->trailingAnchor(), -6),
    });
    builder.connectOutlet("mNibContainerView", chip);
    builder.connectOutlet("mImageView", image);
    builder.connectOutlet("mTextLabel", name);
    builder.connectOutlet("mClose", close);
    return {chip};
}

// The file's first top-level view as a row of the class, its outlets those the load filled into `owner`'s
// slots (the row made first, as the file's owner).
template <class Cell> std::shared_ptr<Cell> loadCell(const char* file, Cell& owner, const InterfaceOwner& outlets)
{
    // Called on every load, since whichever row or chip is wanted first has to find the files
    // registered.
    ZQRLocatePlaceViewCell::registerInterfaceFiles();
    std::string error;
    const auto views = InterfaceFiles::shared().load(file, outlets, error);
    // No result, an empty list and a first view of another class all end as a null row. In the
    // last case there may be no error text, which is why the colon below depends on it.
    std::shared_ptr<Cell> row =
        views && !views->empty() ? std::dynamic_pointer_cast<Cell>(views->front()) : std::shared_ptr<Cell>();
    if (!row) {
        std::cerr << "ZQRLocatePlaceView: cannot load " << file << (error.empty() ? "" : ": ") << error
                  << std::endl;
        return nullptr;
    }
    // Connecting the outlets filled the slots of `owner`, not the members of the row that was
    // built, so the row's own pointers are empty until this call.
    row->adoptOutlets(owner);
    // The builders position these subviews by constraints, and constraints derived from their
    // empty frames would conflict with those. The row and its content view keep their setting.
    for (const std::shared_ptr<View>& view : row->getContentView().getSubviews())
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return row;
}

} // namespace

void ZQRLocatePlaceViewCell::registerInterfaceFiles()
{
    // One flag for the whole process: later calls return at once, and a call from a second thread
    // waits until the registration is complete.
    static std::once_flag once;
    std::call_once(once, [] {
        InterfaceFiles& files = InterfaceFiles::shared();
        files.registerFile(ZQRLocatePlaceViewPlaceCell::mscInterfaceFile, buildPlaceCell);
        files.registerFile(ZQRLocatePlaceViewCategoryCell::mscInterfaceFile, buildCategoryCell);
        files.registerFile(ZQRLocatePlaceViewCategory::mscInterfaceFile, buildCategoryChip);
    });
}

// Offers the members themselves as slots, so this cell has to outlive the load that fills them.
void ZQRLocatePlaceViewPlaceCell::addOutlets(InterfaceOwner& owner)
{
    owner.addOutlet("mImageView", mImageView);
    owner.addOutlet("mPlaceLabel", mPlaceLabel);
    owner.addOutlet("mBuildingTextLabel", mBuildingTextLabel);
    owner.addOutlet("mFloorTextLabel", mFloorTextLabel);
}

// Moves the views over and leaves `owner` empty, so the row alone holds these pointers afterwards.
// An outlet added to the class needs its line here, in addOutlets and in the builder; if it is
// missing here, the view is still on the row but its member stays null.
void ZQRLocatePlaceViewPlaceCell::adoptOutlets(ZQRLocatePlaceViewPlaceCell& owner)
{
    mImageView = std::move(owner.mImageView);
    mPlaceLabel = std::move(owner.mPlaceLabel);
    mBuildingTextLabel = std::move(owner.mBuildingTextLabel);
    mFloorTextLabel = std::move(owner.mFloorTextLabel);
}

// Returns null when the load fails, so the caller has to check. The local cell serves only as the
// holder of the slots and is gone on return; the row handed back is the one the builder made.
std::shared_ptr<ZQRLocatePlaceViewPlaceCell> ZQRLocatePlaceViewPlaceCell::make(const std::string& reuseIdentifier)
{
    ZQRLocatePlaceViewPlaceCell owner(reuseIdentifier);
    InterfaceOwner outlets;
    owner.addOutlets(outlets);
    return loadCell(mscInterfaceFile, owner, outlets);
}

// The names are those buildCategoryCell connects, the four borders included, so that whoever fills
// the row can style each side separately.
void ZQRLocatePlaceViewCategoryCell::addOutlets(InterfaceOwner& owner)
{
    owner.addOutlet("mImageView", mImageView);
    owner.addOutlet("mTextLabel", mTextLabel);
    owner.addOutlet("mDetailedTextLabel", mDetailedTextLabel);
    owner.addOutlet("mTopBorder", mTopBorder);
    owner.addOutlet("mRightBorder", mRightBorder);
    owner.addOutlet("mBottomBorder", mBottomBorder);
    owner.addOutlet("mLeftBorder", mLeftBorder);
}

void ZQRLocatePlaceViewCategoryCell::adoptOutlets(ZQRLocatePlaceViewCategoryCell& owner)
{
    mImageView = std::move(owner.mImageView);
    mTextLabel = std::move(owner.mTextLabel);
    mDetailedTextLabel = std::move(owner.mDetailedTextLabel);
    mTopBorder = std::move(owner.mTopBorder);
    mRightBorder = std::move(owner.mRightBorder);
    mBottomBorder = std::move(owner.mBottomBorder);
    mLeftBorder = std::move(owner.mLeftBorder);
}

std::shared_ptr<ZQRLocatePlaceViewCategoryCell>
ZQRLocatePlaceViewCategoryCell::make(const std::string& reuseIdentifier)
{
    // Declared before the outlets so that it is destroyed after them, as they refer to its
    // members.
    ZQRLocatePlaceViewCategoryCell owner(reuseIdentifier);
    InterfaceOwner outlets;
    owner.addOutlets(outlets);
    return loadCell(mscInterfaceFile, owner, outlets);
}

ZQRLocatePlaceViewCategory::ZQRLocatePlaceViewCategory()
{
    ZQRLocatePlaceViewCell::registerInterfaceFiles();
    InterfaceOwner outlets;
    // Locals rather than members, so a load that fills some slots and then fails still leaves
    // every member null. The container has a slot because the builder connects that name, but its
    // value is not used.
    std::shared_ptr<View> container;
    std::shared_ptr<ImageView> image;
    std::shared_ptr<Label> label;
    std::shared_ptr<platform::Button> close;
    outlets.addOutlet("mNibContainerView", container);
    outlets.addOutlet("mImageView", image);
    outlets.addOutlet("mTextLabel", label);
    outlets.addOutlet("mClose", close);
    std::string error;
    const auto views = InterfaceFiles::shared().load(mscInterfaceFile, outlets, error);
    if (!views || views->empty()) {
        std::cerr << "ZQRLocatePlaceView: cannot load " << mscInterfaceFile << ": " << error << std::endl;
        return;
    }
    // The file's first top-level view is the chip, whatever its outlet says.
    mNibContainerView = views->front();
    mImageView = std::move(image);
    mTextLabel = std::move(label);
    mClose = std::move(close);
    // Unlike a row, the chip has this turned off for itself too: it is placed by constraints, and
    // its starting frame of 160 by 40 would otherwise fix its width whatever the length of the
    // name.
    mNibContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    for (const std::shared_ptr<View>& view : mNibContainerView->getSubviews())
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
}

ZQRLocatePlaceViewCategory::~ZQRLocatePlaceViewCategory() = default;
