// URLs as bundles and labels carry them ("text://" label URLs with their parameters in the query): the
// parse into decoded parts, the query decoding and the percent codec. A parsed URL written back must parse
// as the same parts, and any text encoded must decode to itself.
#include "FuzzCheck.h"

#include "application/loading/QxUrl.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool sameParts(const QxUrl& a, const QxUrl& b)
{
    return a.getScheme() == b.getScheme() && a.getHost() == b.getHost() && a.getPort() == b.getPort() &&
           a.getPath() == b.getPath() && a.getQuery() == b.getQuery() && a.getFragment() == b.getFragment();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QxUrl url(text);
    FUZZ_CHECK(sameParts(QxUrl(url.str()), url));
    FUZZ_CHECK(QxUrl::urlDecode(QxUrl::urlEncode(text)) == text);
    QxUrl::urlDecode(text);
    QxUrl query;
    query.decodeQuery(text);
    FUZZ_CHECK(sameParts(QxUrl(query.str()), query));
    return 0;
}
