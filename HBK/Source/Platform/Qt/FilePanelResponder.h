#pragma once

namespace VARO {

struct FilePanelAnswer;
struct FilePanelRequest;

// Answers file panels in place of a person (tests); installed with
// SetFilePanelResponder.
class FilePanelResponder
{
public:
    virtual ~FilePanelResponder() = default;
    virtual void Answer(const FilePanelRequest& request, FilePanelAnswer& answer) = 0;
};

} // namespace VARO
