#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <string>

class ZQRLocatePlaceStyler;

// Asks for the search screen on behalf of a component: its answer, ZQRLocatePlaceFinishSignal, is addressed
// to the requester's component id. The title is the search bar's placeholder while the screen answers this
// request; the styler, when there is one, styles the rows shown for it.
class ZQRLocatePlaceRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocatePlaceRequestSignal";

    ZQRLocatePlaceRequestSignal(std::string receiverID, std::string title,
                                std::shared_ptr<ZQRLocatePlaceStyler> styler = nullptr)
        : ZQRSignal(mscClassName), mReceiverID(std::move(receiverID)), mTitle(std::move(title)),
          mStyler(std::move(styler))
    {}

    const std::string& getMReceiverID() const { return mReceiverID; }
    const std::string& getMTitle() const { return mTitle; }
    const std::shared_ptr<ZQRLocatePlaceStyler>& getMStyler() const { return mStyler; }

private:
    std::string mReceiverID;
    std::string mTitle;
    std::shared_ptr<ZQRLocatePlaceStyler> mStyler;
};
