/*
 * Hands the clipboard's records to the placing tool and keeps the enabled state in step with two
 * sources. The clipboard is observed directly, while the palette is reached through the scene
 * manager's current building view and is exchanged when that view changes. Clipboard and palette
 * notifications end in UpdateCommandEnable, which reads both subjects afresh.
 */
#include "KIVLib/Commands/PasteCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/BricksClipBoard.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Tools/ClickStickTool.h"

namespace VARO {

PasteCommand::PasteCommand(BrickConnectSceneManager* sceneManager, ClickStickTool* clickStick,
                           BricksClipBoard* clipBoard)
    : Command(false, false), tool(clickStick)
{
    // Null arguments are accepted: that side then has no subject, and UpdateCommandEnable keeps
    // the command off.
    if (clipBoard)
        BricksClipBoardObserver::Connect(clipBoard);
    if (sceneManager)
        BrickConnectSceneManagerObserver::Connect(sceneManager);
}

void PasteCommand::FinalRelease()
{
    BrickConnectSceneManagerObserver::Disconnect();
    BrickPaletteObserver::Disconnect();
    BricksClipBoardObserver::Disconnect();
    Command::FinalRelease();
}

void PasteCommand::Do()
{
    BrickConnectSceneManager* sceneManager = BrickConnectSceneManagerObserver::GetSubject();
    BricksClipBoard* clipBoard = BricksClipBoardObserver::GetSubject();
    // The enabled flag speaks for the clipboard and the palette but not for the tool, so the
    // pointers are tested as well.
    if (!GetEnable() || !sceneManager || !clipBoard || !tool)
        return;
    // The tool holds on to what it is given; the clipboard keeps its own records.
    const BricksClipBoard::Content records = clipBoard->GetContent();
    // The tool becomes current before it gets its content, so whatever the switch does to the
    // tool, the pasted records are set last.
    sceneManager->SetCurrentTool(tool.Get());
    // Pasted content is placed once, whatever "REPEATPASTE" says.
    tool->SetContent(records, false, nullptr, true, false);
}

void PasteCommand::UpdateCommandEnable()
{
    BricksClipBoard* clipBoard = BricksClipBoardObserver::GetSubject();
    SetEnable(clipBoard && BrickPaletteObserver::GetSubject() && !clipBoard->IsEmpty());
}

void PasteCommand::OnConnect(BricksClipBoard*)
{
    UpdateCommandEnable();
}

void PasteCommand::OnDisconnect(BricksClipBoard*)
{
    UpdateCommandEnable();
}

void PasteCommand::OnClipBoardChanged(bool)
{
    UpdateCommandEnable();
}

void PasteCommand::OnConnect(BrickPalette*)
{
    UpdateCommandEnable();
}

void PasteCommand::OnDisconnect(BrickPalette*)
{
    UpdateCommandEnable();
}

void PasteCommand::OnConnect(BrickConnectSceneManager* sceneManager)
{
    FollowPaletteOf(sceneManager->GetSceneControl());
}

void PasteCommand::OnDisconnect(BrickConnectSceneManager*)
{
    BrickPaletteObserver::Disconnect();
}

void PasteCommand::OnSceneControlChanged(BrickConnectSceneControl*, BrickConnectSceneControl* current)
{
    // The former view's palette goes first, so a null view leaves no palette observed.
    BrickPaletteObserver::Disconnect();
    FollowPaletteOf(current);
}

void PasteCommand::FollowPaletteOf(BrickConnectSceneControl* sceneControl)
{
    if (BrickPalette* palette = sceneControl ? sceneControl->GetBrickPalette() : nullptr)
        BrickPaletteObserver::Connect(palette);
}

} // namespace VARO
