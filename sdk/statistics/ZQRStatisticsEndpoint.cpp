#include "framework/ZQRStatisticsEndpoint.h"

#include "sdk/statistics/ZQRStatisticsHelper.h"

// The settings are the shared helper's own: there is one endpoint per process, as there is one store.
bool ZQRStatisticsEndpoint::setURL(const std::string& url)
{
    return ZQRStatisticsHelper::sharedInstance()->setServerURL(url);
}

std::string ZQRStatisticsEndpoint::getURL()
{
    return ZQRStatisticsHelper::sharedInstance()->getServerURL();
}

bool ZQRStatisticsEndpoint::setHashKey(const std::string& key)
{
    return ZQRStatisticsHelper::sharedInstance()->setHashKey(key);
}

std::string ZQRStatisticsEndpoint::getHashKey()
{
    return ZQRStatisticsHelper::sharedInstance()->getHashKey();
}
