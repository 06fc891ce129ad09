// The strong style at the root: iterative deepening with aspiration
// windows and the strong time use; the same thinking output and result as
// the default root search.
#pragma once

class Style;
const Style& strongStyle();
