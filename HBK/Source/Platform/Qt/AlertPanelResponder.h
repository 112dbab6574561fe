#pragma once

namespace VARO {

class RunAlertPaneleUpdateObserver;

// Answers alert panels in place of a person (tests); installed with
// RunAlertPaneleUpdateObserver::SetResponder.
class AlertPanelResponder
{
public:
    virtual ~AlertPanelResponder() = default;
    // 0 default, 1 alternate, anything else counts as the other button.
    virtual int Answer(const RunAlertPaneleUpdateObserver& panel) = 0;
};

} // namespace VARO
