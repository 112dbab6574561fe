#pragma once

#include <QWidget>

namespace VARO {

class Window;

// The transparent drop target over the main window's OpenGL view: a model
// file (".qbz" or ".qbzml", in any letter case) dropped on it is opened by
// the application. Drops are refused while anything runs modally.
class KIVView : public QWidget
{
    Q_OBJECT

public:
    explicit KIVView(QWidget* parent);

    // Whether the first of the dropped files is one the window opens.
    static bool IsModelFileName(const QString& fileName);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Window* GetVAROWindow() const;
    bool AcceptsDrops() const;
};

} // namespace VARO
