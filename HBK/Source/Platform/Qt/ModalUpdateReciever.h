#pragma once

namespace VARO {

// Whatever must keep working while a modal run holds the program.
class ModalUpdateReciever
{
public:
    virtual ~ModalUpdateReciever() = default;
    virtual void ModalUpdate() = 0;
};

} // namespace VARO
