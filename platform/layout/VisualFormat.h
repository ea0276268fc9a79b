#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class LayoutConstraint;
class View;

// Constraints written as a line of views: "H:" (leading to trailing) or "V:" (top to bottom), then an
// optional "|" (the views' superview edge), views named in brackets and standing edge to edge, and an
// optional closing "|". A view may carry one size predicate naming another view, "[page(==parent)]": as wide
// (H) or as high (V) as that view. So "H:|[view]|" pins both side edges, "V:|[chip]" the top edge only, and
// "H:|[v0(==parent)][v1(==parent)]|" chains pages as wide as `parent` across their superview.
//
// Names are looked up in `views`. The constraints come back inactive, for the caller to activate. A form
// outside this grammar (spacing, numbers, priorities, several predicates ...), an unknown name or an edge
// of a view without a superview gives no constraints and a message in `error` (when given), logged too.
// Main thread only.
std::vector<std::shared_ptr<LayoutConstraint>>
constraintsWithVisualFormat(const std::string& format, const std::map<std::string, View*>& views,
                            std::string* error = nullptr);

} // namespace platform
