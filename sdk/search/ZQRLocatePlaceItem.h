#pragma once
#include <memory>
#include <variant>

class ZQRCategory;
class ZQRPlace;

// One row of the search list: a place or a category, shared with the stores that hold them.
using ZQRLocatePlaceItem = std::variant<std::shared_ptr<ZQRPlace>, std::shared_ptr<ZQRCategory>>;
