/*
 * Paints the pictures of window controls into rectangles of one larger picture, all through the
 * shared `painter` member. Draw clears a region's rectangle, moves the origin to its corner, clips
 * to it and hands look, state and size to DrawLook, which picks a helper or passes the look on to
 * a painter for editing pictures. The helpers therefore work from (0, 0), may let shapes run past
 * the edge for the clip to cut, and may leave pen and brush changed, because Draw saves and
 * restores the painter around them. The window frame alone skips the origin shift and the clip: it
 * is rendered once as a whole window and copied piece by piece.
 */
#include "SkinImages/SkinPainter.h"

#include "SkinImages/EditPicturePainter.h"
#include "SkinImages/GuidePicturePainter.h"
#include "SkinImages/HingePicturePainter.h"
#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"
#include "SkinImages/ToolIconPainter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

using Direction = SkinShapes::Direction;

// The application window's frame as the window draws it: border widths and
// caption height in window pixels, and the nine skin pieces with the window
// areas they are stretched over, for a window of `kFrameWindow` pixels.
constexpr qreal kBorderLeft = 2;
// The right and bottom borders are mostly shadow. CanonicalWindow ends the visible body 9 pixels
// before the right edge and 7 before the bottom, so each of these borders holds 3 pixels of body:
// 12 - 9 and 10 - 7. Change them together with those margins.
constexpr qreal kBorderRight = 12;
constexpr qreal kBorderBottom = 10;
constexpr qreal kCaptionHeight = 18;
// The exact size matters little, because the middle pieces are cut from flat or evenly repeating
// parts. It must stay wider and taller than the fixed corners, which take 11 pixels on each side
// of the bottom row.
constexpr QSizeF kFrameWindow(160, 120);

struct FramePiece
{
    // The skin columns are 5, 7 and 9 pixels wide and the rows 18, 58 and 9 high, so the nine
    // rectangles tile an area of 21 by 85 without gap or overlap.
    QRectF skin;   // relative to the frame region's top-left (36, 232)
    QRectF window; // in the window of kFrameWindow
};

// Pairs each skin piece with the part of the window it stands for. Neither set of rectangles
// overlaps, so the order of the list does not affect the result. The window columns differ by row:
// the left piece is 4 pixels wide in the caption, 2 beside the body and 11 at the bottom.
std::array<FramePiece, 9> FramePieces()
{
    const qreal w = kFrameWindow.width();
    const qreal h = kFrameWindow.height();
    // Takes two opposite corners, not a corner and a size, so neighbouring pieces can share the
    // same edge value and meet exactly.
    const auto area = [](qreal x0, qreal y0, qreal x1, qreal y1) {
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    };
    // Lets the table keep the coordinates of the whole skin picture. For example, skin(48, 250,
    // 57, 308) becomes the rectangle from (12, 18) to (21, 76) within the frame region.
    const auto skin = [&area](qreal x0, qreal y0, qreal x1, qreal y1) {
        return area(x0 - 36, y0 - 232, x1 - 36, y1 - 232);
    };
    return {{
        {skin(36, 250, 41, 308), area(0, kCaptionHeight, kBorderLeft, h - kBorderBottom)},
        {skin(36, 308, 41, 317), area(0, h - kBorderBottom, 11, h)},
        {skin(41, 308, 48, 317), area(11, h - kBorderBottom, w - 11, h)},
        {skin(48, 308, 57, 317), area(w - 11, h - kBorderBottom, w, h)},
        {skin(48, 250, 57, 308), area(w - kBorderRight, kCaptionHeight, w, h - kBorderBottom)},
        {skin(48, 232, 57, 250), area(w - 12, 0, w, kCaptionHeight)},
        {skin(41, 232, 48, 250), area(4, 0, w - 12, kCaptionHeight)},
        {skin(36, 232, 41, 250), area(0, 0, 4, kCaptionHeight)},
        {skin(41, 250, 48, 308), area(kBorderLeft, kCaptionHeight, w - kBorderRight, h - kBorderBottom)},
    }};
}

// The whole window as it should look on screen: a light body under a caption
// bar, a thin outline and a soft shadow that the wide right and bottom
// borders make room for.
QImage CanonicalWindow()
{
    // The premultiplied alpha format lets the soft shadow blend over nothing, and the fill below
    // is needed because a new QImage starts with undefined pixels.
    QImage image(kFrameWindow.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // For the 160 by 120 window this is 151 by 113 pixels, starting at the top-left corner. The
    // strip left over at the right and bottom is where the shadow shows.
    const QRectF visible(0, 0, kFrameWindow.width() - 9, kFrameWindow.height() - 7);
    SkinShapes::SoftShadow(painter, visible, 4, 6, QPointF(1.5, 2.5), 80);

    QPainterPath body;
    body.addRoundedRect(visible, 4, 4);
    // The body and caption are plain rectangles, so the clip is what rounds their corners. The
    // shadow is drawn before it, since it has to reach outside the body.
    painter.setClipPath(body);
    painter.fillRect(visible, SkinStyle::Surface());
    painter.fillRect(QRectF(0, 0, visible.width(), kCaptionHeight), SkinStyle::Caption());
    painter.fillRect(QRectF(0, kCaptionHeight - 1, visible.width(), 1), SkinStyle::BorderLight());
    // The outline runs along the edge of the clip path, which would shave off part of its soft
    // rim, so clipping ends before it is drawn.
    painter.setClipping(false);
    SkinShapes::Panel(painter, visible, 4, Qt::transparent, SkinStyle::Border());
    return image;
}

// Draws `draw` as if the picture were `target` pixels large and squeezes it
// into `size`, for pictures the controls show stretched.
template <typename Draw> void DrawStretched(QPainter& painter, QSizeF size, QSizeF target, Draw draw)
{
    // The scale multiplies whatever transform is already set, so the picture stays at the region's
    // place. Both sides of `target` must be non-zero because they are divisors. Squeezing 15 by
    // 103 into 13 by 28 gives factors of about 0.87 across and 0.27 down, so thin horizontal
    // details shrink far more than vertical ones.
    painter.save();
    painter.scale(size.width() / target.width(), size.height() / target.height());
    draw(target);
    painter.restore();
}

} // namespace

// Entry point for one region. The save and restore pair also undoes the translation, clip, render
// hints, pen and brush that the helpers set, so one region cannot affect the next.
void SkinPainter::Draw(const SkinRegion& region)
{
    painter.save();
    // A region drawn later replaces what lay under it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Filling with a transparent colour erases only in Source mode; in SourceOver it would leave
    // the old pixels as they were. The mode goes back to SourceOver straight away so that shadows
    // and smooth edges blend with what is drawn under them.
    painter.fillRect(region.rect, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (region.look == SkinLook::WindowFrame)
        DrawWindowFrame(region);
    else
    {
        // The translation comes before the clip because the clip rectangle is given in the shifted
        // coordinates. In the other order the clip would sit at the picture's own corner and hide
        // regions lying elsewhere.
        painter.translate(region.rect.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), region.rect.size()));
        DrawLook(region.look, region.state, region.rect.size());
    }
    painter.restore();
}

// Chooses the helper by look and turns paired looks into a flag, such as left or right. It expects
// the origin and clip that Draw has set. Sizes subtracted in the panel cases leave room for a
// shadow inside the region.
void SkinPainter::DrawLook(SkinLook look, SkinState state, QSizeF size)
{
    switch (look)
    {
    // Draw handles the window frame before it gets here, since the frame needs the region's
    // position and not just its size.
    case SkinLook::WindowFrame:
        break;
    case SkinLook::CaptionMinimize:
    case SkinLook::CaptionRestore:
        DrawCaptionButton(look, state, size);
        break;
    case SkinLook::PushButton:
        DrawPushButton(state, size);
        break;
    case SkinLook::PopUpPanel:
        // Leaves 2 pixels at the left and top and 8 at the right and bottom. The lower margin
        // equals the blur of 6 plus the shadow's downward shift of 2.
        DrawFloatingPanel(QRectF(2, 2, size.width() - 10, size.height() - 10), 6, 6);
        break;
    case SkinLook::DropDownField:
        DrawDropDownField(size);
        break;
    case SkinLook::DropDownArrow:
        DrawDropDownArrow(state, size);
        break;
    case SkinLook::DropDownList:
        // The panel touches the left and top edges, so shadow on those sides is clipped away, and
        // 7 pixels remain for it at the right and bottom.
        DrawFloatingPanel(QRectF(0, 0, size.width() - 7, size.height() - 7), 4, 4);
        break;
    case SkinLook::SliderTrack:
    case SkinLook::SliderTrackTicked:
        DrawSliderTrack(look == SkinLook::SliderTrackTicked, state, size);
        break;
    case SkinLook::SliderThumb:
        DrawSliderThumb(state, size);
        break;
    case SkinLook::SliderDecrease:
    case SkinLook::SliderIncrease:
        DrawRoundButton(look, state, size);
        break;
    case SkinLook::ProgressTrack:
        DrawProgressTrack(size);
        break;
    case SkinLook::ProgressFill:
        DrawProgressFill(size);
        break;
    case SkinLook::PaneGripLeft:
    case SkinLook::PaneGripRight:
        DrawPaneGrip(look == SkinLook::PaneGripRight, size);
        break;
    case SkinLook::PaneTabLeft:
    case SkinLook::PaneTabRight:
    case SkinLook::PaneTabLeftToggled:
    case SkinLook::PaneTabRightToggled:
        DrawPaneTab(look == SkinLook::PaneTabRight || look == SkinLook::PaneTabRightToggled,
                    look == SkinLook::PaneTabLeftToggled || look == SkinLook::PaneTabRightToggled, state,
                    size);
        break;
    case SkinLook::RecentFrame:
    case SkinLook::TemplateBox:
        DrawCard(false, 6, size);
        break;
    case SkinLook::RecentFrameHighlighted:
    case SkinLook::TemplateBoxHighlighted:
        DrawCard(true, 6, size);
        break;
    case SkinLook::FlexMarker:
        DrawFlexMarker(size);
        break;
    case SkinLook::MaterialFrame:
        // The margins equal the blur of 3 plus the shadow's shift of 1 across and 2 down: 4 pixels
        // at the right and 5 at the bottom.
        DrawFloatingPanel(QRectF(0, 0, size.width() - 4, size.height() - 5), 4, 3);
        break;
    case SkinLook::GroupSeparator:
        painter.fillRect(QRectF(0, 2, size.width(), 1), SkinStyle::Border());
        break;
    case SkinLook::DeleteButton:
        DrawDeleteButton(state, size);
        break;
    case SkinLook::GroupBox:
        DrawGroupBox(size);
        break;
    case SkinLook::DisclosureExpanded:
    case SkinLook::DisclosureCollapsed:
        DrawDisclosure(look == SkinLook::DisclosureExpanded, state, size);
        break;
    case SkinLook::AlertInformation:
    case SkinLook::AlertWarning:
    case SkinLook::AlertError:
    case SkinLook::AlertQuestion:
        DrawAlertIcon(look, size);
        break;
    case SkinLook::ProgressIcon:
        DrawProgressIcon(size);
        break;
    case SkinLook::CheckBox:
    case SkinLook::CheckBoxChecked:
        DrawCheckBox(look == SkinLook::CheckBoxChecked, state, size);
        break;
    case SkinLook::RestartIcon:
        DrawRestartIcon(size);
        break;
    case SkinLook::DialogSeparator:
        DrawDialogSeparator(size);
        break;
    case SkinLook::CountBadge:
    case SkinLook::CountBadgeNegative:
        DrawBadge(look == SkinLook::CountBadgeNegative, size);
        break;
    case SkinLook::CellButton:
    case SkinLook::CellHighlight:
    case SkinLook::CellToggled:
        DrawCell(look, size);
        break;
    case SkinLook::DividerOn:
    case SkinLook::DividerOff:
        DrawDividerMark(look == SkinLook::DividerOn, size);
        break;
    case SkinLook::ScrollTabVertical:
    case SkinLook::ScrollTabHorizontal:
        DrawScrollTab(look == SkinLook::ScrollTabVertical, size);
        break;
    case SkinLook::ScrollTrackVertical:
    case SkinLook::ScrollTrackHorizontal:
        DrawScrollTrack(look == SkinLook::ScrollTrackVertical, size);
        break;
    case SkinLook::ScrollUp:
    case SkinLook::ScrollDown:
    case SkinLook::ScrollLeft:
    case SkinLook::ScrollRight:
        DrawScrollButton(look, state, size);
        break;
    case SkinLook::ToolbarFrame:
        DrawToolbarFrame(size);
        break;
    case SkinLook::ToolQuit:
    case SkinLook::ToolConsole:
        DrawToolButton(look, state, size);
        break;
    case SkinLook::RemoveFilterButton:
        DrawRemoveFilterButton(state, size);
        break;
    // Looks without a case of their own land here, so a new look that none of the other painters
    // claims gives an empty, transparent region and no error.
    default:
        DrawEditorPicture(look, state, size);
        break;
    }
}

// The pictures of the editing tools and the edit screen have painters of their own.
void SkinPainter::DrawEditorPicture(SkinLook look, SkinState state, QSizeF size)
{
    // The painters are asked in turn and the first that claims the look draws it, so order matters
    // if two ever claim the same one. Each is a temporary around the same `painter` and so
    // inherits its origin and clip. Guide pictures do not depend on the state.
    if (ToolIconPainter::Draws(look))
        ToolIconPainter(painter).Draw(look, state, size);
    else if (HingePicturePainter::Draws(look))
        HingePicturePainter(painter).Draw(look, state, size);
    else if (EditPicturePainter::Draws(look))
        EditPicturePainter(painter).Draw(look, state, size);
    else if (GuidePicturePainter::Draws(look))
        GuidePicturePainter(painter).Draw(look, size);
}

// The window stretches each piece over its own area; drawing the whole
// window once and cutting it the same way keeps the pieces seamless.
void SkinPainter::DrawWindowFrame(const SkinRegion& region)
{
    // Kept in a variable so that the window is rendered once and not again for each of the nine
    // pieces.
    const QImage window = CanonicalWindow();
    // Pieces change size on the way: the left border goes from 2 pixels to 5 across, while the
    // middle shrinks from 146 by 92 to 7 by 58. Smooth scaling averages pixels where plain copying
    // would drop or repeat them. Draw's restore switches the hint off again.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const FramePiece& piece : FramePieces())
        painter.drawImage(piece.skin.translated(region.rect.topLeft()), window, piece.window);
}

void SkinPainter::DrawCaptionButton(SkinLook look, SkinState state, QSizeF size)
{
    // This is a local copy, so softening the border of the resting button leaves the shared state
    // colours alone.
    SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    if (state == SkinState::Up)
        colours.border = SkinStyle::BorderLight();
    const QRectF box(0, 0, size.width(), size.height());
    SkinShapes::Panel(painter, box, 3, colours.fill, colours.border);
    const QPointF centre = box.center();
    if (look == SkinLook::CaptionMinimize)
        SkinShapes::Minus(painter, centre + QPointF(0, 1.5), 6, colours.ink, 1.6);
    else
    {
        painter.setPen(QPen(colours.ink, 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(centre.x() - 3, centre.y() - 3, 6, 6), 1, 1);
    }
}

// Nine-part button: 7 by 8 corners, flat fill so the stretched middle stays even.
void SkinPainter::DrawPushButton(SkinState state, QSizeF size)
{
    const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    // The body stops one pixel short of the bottom to leave a row for the shade. At a height of 20
    // the body covers 0 to 19 and the shade 1 to 20, so only the last row of shade stays visible.
    // A pressed or disabled button has no shade and looks flat.
    const QRectF body(0, 0, size.width(), size.height() - 1);
    if (state != SkinState::Disabled && state != SkinState::Down)
    {
        QColor shade = SkinStyle::Shadow();
        shade.setAlpha(28);
        SkinShapes::Panel(painter, body.translated(0, 1), 4, shade, QColor());
    }
    SkinShapes::Panel(painter, body, 4, colours.fill, colours.border);
}

// Shared by the pop-up, list, material and toolbar looks. The shadow goes first so that the opaque
// panel covers its inner part. It is shifted 1 pixel right and 2 down, so the caller must choose a
// `panel` that leaves more room at the right and bottom.
void SkinPainter::DrawFloatingPanel(const QRectF& panel, qreal radius, qreal blur)
{
    SkinShapes::SoftShadow(painter, panel, radius, blur, QPointF(1, 2), 70);
    SkinShapes::Panel(painter, panel, radius, SkinStyle::Surface(), SkinStyle::BorderLight());
}

// The field's left end is rounded; its right column meets the arrow button.
void SkinPainter::DrawDropDownField(QSizeF size)
{
    // The panel is 6 pixels wider than the region, which puts its right border and rounded corners
    // outside the clip. Without the clip set by Draw they would spill into the neighbouring
    // region.
    SkinShapes::Panel(painter, QRectF(0, 0, size.width() + 6, size.height()), 3, SkinStyle::Surface(),
                      SkinStyle::Border());
}

void SkinPainter::DrawDropDownArrow(SkinState state, QSizeF size)
{
    const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    // The mirror image of the field: the panel starts 6 pixels before the region, so its rounded
    // left end is cut off and a straight edge is left to join the field.
    SkinShapes::Panel(painter, QRectF(-6, 0, size.width() + 6, size.height()), 3, colours.fill,
                      colours.border);
    // Replaces the clipped left border with a one-pixel divider. It leaves out the first and last
    // row, where the panel's own border already runs.
    painter.fillRect(QRectF(0, 1, 1, size.height() - 2), colours.border);
    // The divider takes the first column, so the free space runs from 1 to the width and its
    // middle lies half a pixel right of the region's middle.
    SkinShapes::Chevron(painter, QPointF(size.width() / 2 + 0.5, size.height() / 2), 7, Direction::Down,
                        colours.ink, 1.6);
}

void SkinPainter::DrawSliderTrack(bool ticked, SkinState state, QSizeF size)
{
    const bool enabled = state != SkinState::Disabled;
    const QColor groove = enabled ? SkinStyle::BorderLight() : SkinStyle::DisabledFill();
    const QColor edge = enabled ? SkinStyle::Border() : SkinStyle::BorderLight();
    // The groove fills rows 3 to 6 with or without ticks, so both kinds of track line up with the
    // same thumb. Rows 0 and 1 are left for the ticks.
    SkinShapes::Panel(painter, QRectF(0, 3, size.width(), 4), 2, groove, edge);
    if (!ticked)
        return;
    const QColor tick = enabled ? SkinStyle::Muted() : SkinStyle::DisabledInk();
    for (int i = 0; i <= 4; ++i)
    {
        // Spreads five ticks evenly, with one pixel free at both ends. At a width of 103 they
        // stand at 1, 26, 51, 76 and 101. Widths where the width less 3 is not a multiple of 4
        // give fractional positions for the inner ticks.
        const qreal x = 1 + (size.width() - 3) * i / 4.0;
        painter.fillRect(QRectF(x, 0, 1, 2), tick);
    }
}

void SkinPainter::DrawSliderThumb(SkinState state, QSizeF size)
{
    SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    // A thumb being dragged turns solid accent in place of the usual pressed colours, and its grip
    // takes the light surface colour so that it still stands out.
    if (state == SkinState::Down)
        colours = {SkinStyle::Accent(), SkinStyle::AccentDark(), SkinStyle::Surface()};
    const QRectF body(0, 0, size.width(), size.height());
    if (state != SkinState::Disabled)
    {
        QColor shade = SkinStyle::Shadow();
        shade.setAlpha(30);
        // The shade starts one row lower than the thumb and ends at the region's bottom, while the
        // thumb stops one row earlier, so one row of shade shows beneath it.
        SkinShapes::Panel(painter, body.adjusted(0, 1, 0, 0), 3, shade, QColor());
    }
    SkinShapes::Panel(painter, body.adjusted(0, 0, 0, -1), 3, colours.fill, colours.border);
    // One grip line down an odd width's middle pixel; an even width has no
    // middle pixel, so it gets two lines either side of it. A tall thumb keeps
    // a short grip in its middle.
    const int width = qRound(size.width());
    // The grip is at most 10 pixels high and otherwise 9 less than the thumb, so the thumb must be
    // at least 10 high to have one. A height of 15 gives a grip of 6 starting at row 4; a height
    // of 21 gives 10 starting at row 5.
    const int gripHeight = qMin(qRound(size.height()) - 9, 10);
    const int gripTop = (qRound(size.height()) - 1 - gripHeight) / 2;
    // A width of 11 puts the line at column 5, with five columns on either side. A width of 10
    // puts two lines at columns 3 and 6, with three columns outside each and two between them.
    if (width % 2 == 1)
        painter.fillRect(QRect(width / 2, gripTop, 1, gripHeight), colours.ink);
    else
        for (const int x : {width / 2 - 2, width / 2 + 1})
            painter.fillRect(QRect(x, gripTop, 1, gripHeight), colours.ink);
}

void SkinPainter::DrawRoundButton(SkinLook look, SkinState state, QSizeF size)
{
    const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    // One pixel less than the shorter side, so the circle stays round in a region that is not
    // square. In 16 by 16 the diameter is 15 and the circle starts at 0.5, half a pixel from each
    // edge.
    const qreal diameter = qMin(size.width(), size.height()) - 1;
    const QRectF circle((size.width() - diameter) / 2, (size.height() - diameter) / 2, diameter, diameter);
    SkinShapes::Panel(painter, circle, diameter / 2, colours.fill, colours.border);
    if (look == SkinLook::SliderIncrease)
        SkinShapes::Plus(painter, circle.center(), 7, colours.ink, 1.6);
    else
        SkinShapes::Minus(painter, circle.center(), 7, colours.ink, 1.6);
}

void SkinPainter::DrawProgressTrack(QSizeF size)
{
    SkinShapes::Panel(painter, QRectF(0, 0, size.width(), size.height()), 6, QColor(233, 237, 242),
                      SkinStyle::Border());
    QColor inner = SkinStyle::Shadow();
    inner.setAlpha(18);
    // A faint line just under the top border makes the track look sunken. It keeps 5 pixels away
    // from both ends, where the corners curve.
    painter.fillRect(QRectF(5, 1, size.width() - 10, 1), inner);
}

// The fill is cut at the progress from the left, so only its left end is
// always seen rounded; a full bar shows both ends.
void SkinPainter::DrawProgressFill(QSizeF size)
{
    // Inset by one pixel to keep the track's border visible around the fill. The corner radius of
    // 5 is the track's 6 less that pixel, so the two curves run parallel.
    const QRectF bar(1, 1, size.width() - 2, size.height() - 2);
    // The end points share the same x, so the colour changes only from top to bottom and stays
    // even along the bar wherever it is cut.
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0, SkinStyle::Accent().lighter(112));
    gradient.setColorAt(1, SkinStyle::Accent());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 5, 5);
}

// The tab is shown stretched from 13 by 28 to 15 by 103, so it is drawn at
// that size and squeezed. Its outer side is rounded; its chevron points the
// way the pane will slide.
void SkinPainter::DrawPaneTab(bool rightSide, bool toggled, SkinState state, QSizeF size)
{
    SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    // At rest the tab takes the caption colour that DrawPaneGrip also uses, so tab and strip look
    // like one piece.
    if (state == SkinState::Up)
        colours.fill = SkinStyle::Caption();
    DrawStretched(painter, size, QSizeF(15, 103), [&](QSizeF target) {
        painter.save();
        if (rightSide)
        {
            // Mirrors the drawing about the tab's middle: x becomes 15 - x. This flips the
            // triangle as well, so an untoggled tab points left on the left side and right on the
            // right side, and toggling reverses either one.
            painter.translate(target.width(), 0);
            painter.scale(-1, 1);
        }
        QPainterPath shape;
        // The shape runs to x = 23.5, well past the tab's width of 15, so the clip removes its
        // inner rounded end and leaves that side open towards the pane. The half-pixel offsets
        // centre the one-pixel outline on whole pixels before the squeeze.
        shape.addRoundedRect(QRectF(0.5, 0.5, target.width() + 8, target.height() - 1), 5, 5);
        painter.setPen(QPen(colours.border, 1.0));
        painter.setBrush(colours.fill);
        painter.drawPath(shape);
        // A solid triangle survives the squeeze better than a stroked chevron.
        SkinShapes::Triangle(painter, QPointF(target.width() / 2, 40), 11,
                             toggled ? Direction::Right : Direction::Left, colours.ink);
        // The grip lines cover 5.5 to 6.5 and 8.5 to 9.5, evenly placed about the middle at 7.5.
        // DrawPaneGrip repeats these numbers to continue the lines, so change both together.
        for (int i = 0; i < 2; ++i)
            painter.fillRect(QRectF(5.5 + 3 * i, 60, 1, 30), SkinStyle::Border());
        painter.restore();
    });
}

// A strip of the tab's body that the container stretches along the pane's
// edge: the outline on the outer side and the two grip lines.
void SkinPainter::DrawPaneGrip(bool rightSide, QSizeF size)
{
    painter.fillRect(QRectF(0, 0, size.width(), size.height()), SkinStyle::Caption());
    // The tab is designed 15 pixels wide, so this factor converts its positions to the strip's
    // width. At a width of 13 the lines start at about 4.8 and 7.4. The outline is not scaled and
    // stays one pixel wide.
    const qreal scale = size.width() / 15.0;
    const qreal outline = rightSide ? size.width() - 1 : 0;
    painter.fillRect(QRectF(outline, 0, 1, size.height()), SkinStyle::Border());
    for (int i = 0; i < 2; ++i)
    {
        const qreal x = (5.5 + 3 * i) * scale;
        // Mirrored by hand for the right side: the line's own width is subtracted too, because the
        // rectangle is placed by its left edge.
        painter.fillRect(QRectF(rightSide ? size.width() - x - scale : x, 0, scale, size.height()),
                         SkinStyle::Border());
    }
}

void SkinPainter::DrawCard(bool highlighted, qreal radius, QSizeF size)
{
    const QRectF card(0, 0, size.width(), size.height());
    if (highlighted)
    {
        SkinShapes::Panel(painter, card, radius, SkinStyle::AccentTint(), SkinStyle::Accent());
        // A second outline one pixel further in, with its radius reduced to match, makes the
        // accent edge two pixels thick. Its fill is transparent so that the tint below stays
        // visible.
        SkinShapes::Panel(painter, card.adjusted(1, 1, -1, -1), radius - 1, Qt::transparent,
                          SkinStyle::Accent());
    }
    else
        SkinShapes::Panel(painter, card, radius, SkinStyle::Surface(), SkinStyle::BorderLight());
}

// A bendable part: a wave on an accent disc.
void SkinPainter::DrawFlexMarker(QSizeF size)
{
    const QRectF disc(0, 0, size.width(), size.height());
    SkinShapes::Panel(painter, disc, size.width() / 2, SkinStyle::Accent(), QColor());
    QPainterPath wave;
    const qreal y = size.height() / 2;
    // The wave is the same when turned half round about (7, y), and its two curves meet there in
    // the same direction, so no kink shows. The x values are fixed and centre the wave on a disc
    // 14 pixels wide; another width would need new ones.
    wave.moveTo(3, y + 1.5);
    wave.cubicTo(5, y - 4, 6.5, y - 4, 7, y);
    wave.cubicTo(7.5, y + 4, 9, y + 4, 11, y - 1.5);
    painter.setPen(QPen(SkinStyle::Surface(), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
}

// Picks its own colours in place of the shared state colours, so the button stays neutral at rest
// and turns to the danger colour only under the pointer or when pressed.
void SkinPainter::DrawDeleteButton(SkinState state, QSizeF size)
{
    QColor fill = SkinStyle::Surface();
    QColor border = SkinStyle::Border();
    QColor ink = SkinStyle::Muted();
    if (state == SkinState::Over)
    {
        fill = SkinStyle::Danger();
        border = SkinStyle::Danger().darker(115);
        ink = SkinStyle::Surface();
    }
    else if (state == SkinState::Down)
    {
        fill = SkinStyle::Danger().darker(125);
        border = fill;
        ink = SkinStyle::Surface();
    }
    else if (state == SkinState::Disabled)
    {
        fill = SkinStyle::DisabledFill();
        border = SkinStyle::BorderLight();
        ink = SkinStyle::DisabledInk();
    }
    const QRectF circle(0, 0, size.width(), size.height());
    SkinShapes::Panel(painter, circle, size.width() / 2, fill, border);
    SkinShapes::Cross(painter, circle.center(), 5.5, ink, 1.6);
}

// A row of the group tree: the tool buttons stand in the left column, the
// group's picture on the right.
void SkinPainter::DrawGroupBox(QSizeF size)
{
    const QRectF card(0, 0, size.width(), size.height());
    QPainterPath shape;
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.save();
    // Intersecting keeps the region clip set by Draw. The default operation would replace it with
    // the card's shape alone.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(card, SkinStyle::Surface());
    painter.fillRect(QRectF(0, 0, 52, size.height()), SkinStyle::Background());
    painter.fillRect(QRectF(52, 0, 1, size.height()), SkinStyle::BorderLight());
    painter.restore();
    // Drawn after the clip is lifted, which keeps the rim whole, and after the fills, which would
    // otherwise cover its inner half.
    SkinShapes::Panel(painter, card, 6, Qt::transparent, SkinStyle::Border());
}

// At rest and when disabled only the triangle is drawn, straight on the transparent region. The
// pointer or a press adds a plate behind it and switches to the matching ink.
void SkinPainter::DrawDisclosure(bool expanded, SkinState state, QSizeF size)
{
    QColor ink = SkinStyle::Muted();
    if (state == SkinState::Over || state == SkinState::Down)
    {
        const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
        SkinShapes::Panel(painter, QRectF(0, 0, size.width(), size.height()), 3, colours.fill, QColor());
        ink = colours.ink;
    }
    else if (state == SkinState::Disabled)
        ink = SkinStyle::DisabledInk();
    const QPointF centre(size.width() / 2, size.height() / 2);
    SkinShapes::Triangle(painter, centre, 7, expanded ? Direction::Down : Direction::Right, ink);
}

void SkinPainter::DrawAlertIcon(SkinLook look, QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    // Leaves 4 pixels around the disc, partly for its shadow: an icon 48 wide has a radius of 20
    // and a disc from 4 to 44. The warning triangle does not use the disc.
    const qreal radius = size.width() / 2 - 4;
    const QRectF disc(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    const QColor white = SkinStyle::Surface();
    switch (look)
    {
    case SkinLook::AlertWarning: {
        QPainterPath triangle;
        triangle.moveTo(centre.x(), 8);
        triangle.lineTo(size.width() - 7, size.height() - 11);
        triangle.lineTo(7, size.height() - 11);
        triangle.closeSubpath();
        // The wide pen with round joins is what rounds the corners. It adds 2.5 pixels all round,
        // so the tip set at 8 is seen at 5.5 and the base ends 8.5 pixels above the bottom.
        painter.setPen(QPen(SkinStyle::Warning(), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(SkinStyle::Warning());
        painter.drawPath(triangle);
        // A triangle's visual middle lies below the centre of its box. In a 48-pixel icon the
        // centroid is near y = 27.3, and the mark is placed at 27.
        SkinShapes::Exclamation(painter, QPointF(centre.x(), centre.y() + 3), 22, white);
        return;
    }
    case SkinLook::AlertError:
        SkinShapes::SoftShadow(painter, disc, radius, 3, QPointF(0, 1.5), 40);
        SkinShapes::Panel(painter, disc, radius, SkinStyle::Danger(), QColor());
        SkinShapes::Cross(painter, centre, 18, white, 4.5);
        return;
    case SkinLook::AlertQuestion:
        SkinShapes::SoftShadow(painter, disc, radius, 3, QPointF(0, 1.5), 40);
        SkinShapes::Panel(painter, disc, radius, SkinStyle::Accent(), QColor());
        SkinShapes::Question(painter, centre, 28, white);
        return;
    // Information is the fallback, so any look other than the three above gets the information
    // sign.
    default:
        SkinShapes::SoftShadow(painter, disc, radius, 3, QPointF(0, 1.5), 40);
        SkinShapes::Panel(painter, disc, radius, SkinStyle::Accent(), QColor());
        SkinShapes::Information(painter, centre, 28, white);
        return;
    }
}

// Two arrows chasing each other round a light disc: work in progress. The
// icon keeps a margin, so a neighbour's rectangle one pixel over shows it whole.
void SkinPainter::DrawProgressIcon(QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal radius = size.width() / 2 - 4;
    const QRectF disc(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    SkinShapes::SoftShadow(painter, disc, radius, 3, QPointF(0, 1.5), 40);
    SkinShapes::Panel(painter, disc, radius, SkinStyle::AccentTint(), SkinStyle::Accent());
    // The two arrows differ only in their angle, 100 against 280. That is half a turn, so the icon
    // is the same when rotated by 180 degrees.
    SkinShapes::CircularArrow(painter, centre, radius - 9, 100, 140, SkinStyle::Accent(), 4);
    SkinShapes::CircularArrow(painter, centre, radius - 9, 280, 140, SkinStyle::Accent(), 4);
}

// A down or disabled cell serves both the pressed and the unavailable look.
void SkinPainter::DrawCheckBox(bool checked, SkinState state, QSizeF size)
{
    // Any state but Up counts as pressed, so a box drawn in the Over state gets this look as well.
    const bool pressed = state != SkinState::Up;
    const QRectF box(0, 0, size.width(), size.height());
    if (!checked)
    {
        SkinShapes::Panel(painter, box, 3, pressed ? SkinStyle::DisabledFill() : SkinStyle::Surface(),
                          pressed ? SkinStyle::BorderLight() : SkinStyle::Border());
        return;
    }
    const QColor fill = pressed ? QColor(150, 186, 224) : SkinStyle::Accent();
    SkinShapes::Panel(painter, box, 3, fill, fill.darker(112));
    const qreal side = size.width() - 6;
    // The mark's box keeps 3 pixels from the sides and 3.5 from the top and bottom, clear of the
    // border.
    SkinShapes::CheckMark(painter, QRectF(3, 3.5, side, size.height() - 7), SkinStyle::Surface(), 1.7);
}

void SkinPainter::DrawRestartIcon(QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    SkinShapes::CircularArrow(painter, centre, qMin(size.width(), size.height()) / 2 - 5, 60, 290,
                              SkinStyle::Accent(), 2.6);
}

// An etched line: a shade with a light line under it.
void SkinPainter::DrawDialogSeparator(QSizeF size)
{
    painter.fillRect(QRectF(0, 0, size.width(), 1), SkinStyle::BorderLight());
    painter.fillRect(QRectF(0, 1, size.width(), 1), SkinStyle::Surface());
}

void SkinPainter::DrawBadge(bool negative, QSizeF size)
{
    SkinShapes::Panel(painter, QRectF(0, 0, size.width(), size.height()), 2.5,
                      negative ? SkinStyle::DangerTint() : SkinStyle::Surface(),
                      negative ? SkinStyle::Danger() : SkinStyle::Border());
}

// Square cells: their corners also serve as the corners of smaller filter
// boxes cut from the top-left of the same rectangle.
void SkinPainter::DrawCell(SkinLook look, QSizeF size)
{
    const QRectF cell(0, 0, size.width(), size.height());
    switch (look)
    {
    // The highlight has no outline, unlike the other two looks, so only its tint shows. The plain
    // cell is the fallback.
    case SkinLook::CellHighlight:
        painter.fillRect(cell, SkinStyle::AccentTint());
        return;
    case SkinLook::CellToggled:
        // The chosen bag's row: its name stays legible on the pressed tint.
        SkinShapes::Panel(painter, cell, 0, SkinStyle::AccentPressed(), SkinStyle::Accent());
        return;
    default:
        SkinShapes::Panel(painter, cell, 0, SkinStyle::Surface(), SkinStyle::Border());
        return;
    }
}

// The mark on a palette section's head: a minus on the accent while the
// section is open (a click closes it), a plus while it is closed.
void SkinPainter::DrawDividerMark(bool on, QSizeF size)
{
    const QRectF disc(0, 0, size.width(), size.height());
    const QPointF centre = disc.center();
    if (on)
    {
        SkinShapes::Panel(painter, disc, size.width() / 2, SkinStyle::Accent(), QColor());
        // The length follows the disc: a disc 15 wide gets a mark of 8. Both states use the same
        // length, so the minus does not jump when it turns into a plus.
        SkinShapes::Minus(painter, centre, size.width() - 7, SkinStyle::Surface(), 1.8);
    }
    else
    {
        SkinShapes::Panel(painter, disc, size.width() / 2, SkinStyle::Surface(), SkinStyle::Border());
        SkinShapes::Plus(painter, centre, size.width() - 7, SkinStyle::Accent(), 1.8);
    }
}

void SkinPainter::DrawScrollTab(bool vertical, QSizeF size)
{
    // The thumb is 2 pixels narrower than the region on each long side but runs its full length,
    // so a vertical region 12 wide shows a thumb of 8.
    const QRectF thumb = vertical ? QRectF(2, 0, size.width() - 4, size.height())
                                  : QRectF(0, 2, size.width(), size.height() - 4);
    SkinShapes::Panel(painter, thumb, 3, QColor(176, 186, 198), QColor());
}

void SkinPainter::DrawScrollTrack(bool vertical, QSizeF size)
{
    painter.fillRect(QRectF(0, 0, size.width(), size.height()), SkinStyle::Background());
    // One line along the left edge of a vertical track or the top edge of a horizontal one.
    // DrawScrollButton draws the same line, so it continues unbroken past the buttons.
    painter.fillRect(vertical ? QRectF(0, 0, 1, size.height()) : QRectF(0, 0, size.width(), 1),
                     SkinStyle::BorderLight());
}

void SkinPainter::DrawScrollButton(SkinLook look, SkinState state, QSizeF size)
{
    SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    // At rest and when disabled the button takes the track's background and blends into it. Border
    // and ink still follow the state.
    if (state == SkinState::Up || state == SkinState::Disabled)
        colours.fill = SkinStyle::Background();
    const bool vertical = look == SkinLook::ScrollUp || look == SkinLook::ScrollDown;
    painter.fillRect(QRectF(0, 0, size.width(), size.height()), colours.fill);
    painter.fillRect(vertical ? QRectF(0, 0, 1, size.height()) : QRectF(0, 0, size.width(), 1),
                     SkinStyle::BorderLight());
    Direction direction = Direction::Up;
    if (look == SkinLook::ScrollDown)
        direction = Direction::Down;
    else if (look == SkinLook::ScrollLeft)
        direction = Direction::Left;
    else if (look == SkinLook::ScrollRight)
        direction = Direction::Right;
    // The edge line uses up the first column or row, so the chevron moves half a pixel away from
    // it to sit in the middle of what is left.
    const QPointF centre(size.width() / 2 + (vertical ? 0.5 : 0), size.height() / 2 + (vertical ? 0 : 0.5));
    SkinShapes::Chevron(painter, centre, 7, direction, colours.ink, 1.5);
}

// Stretched as a nine-part frame with 12-pixel edges: the shadow stays in the
// edges, the middle is flat.
void SkinPainter::DrawToolbarFrame(QSizeF size)
{
    // Margins are 3 pixels at the sides, 2 at the top and 5 at the bottom. With the radius of 7
    // the lower corners end exactly 12 pixels up, 5 + 7, so no curve reaches the part that is
    // stretched. A larger radius or margin would break that.
    DrawFloatingPanel(QRectF(3, 2, size.width() - 6, size.height() - 7), 7, 4);
}

// A flat button on the toolbar: only the pointer over it or a press shows its
// outline, so a row of them reads as one calm strip.
void SkinPainter::DrawToolButton(SkinLook look, SkinState state, QSizeF size)
{
    const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    if (state == SkinState::Over || state == SkinState::Down)
        SkinShapes::Panel(painter, QRectF(0, 0, size.width(), size.height()), 6, colours.fill, colours.fill);
    const QPointF centre(size.width() / 2, size.height() / 2);
    painter.save();
    painter.setPen(QPen(colours.ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (look == SkinLook::ToolQuit)
    {
        // A ring open at the top with a bar through the opening.
        const QRectF ring(centre.x() - 7, centre.y() - 6, 14, 14);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 125 and sweeping 290 ends at 415, which is 55, so the gap runs from 55 to
        // 125 and is centred on the top.
        painter.drawArc(ring, 125 * 16, 290 * 16);
        painter.drawLine(QPointF(centre.x(), centre.y() - 8), QPointF(centre.x(), centre.y() - 1));
    }
    else
    {
        // A prompt: a chevron and a cursor line in a small window.
        painter.setPen(QPen(colours.ink, 1.4));
        painter.drawRoundedRect(QRectF(centre.x() - 9.5, centre.y() - 7.5, 19, 15), 2.5, 2.5);
        SkinShapes::Chevron(painter, centre + QPointF(-3.5, 0), 6, Direction::Right, colours.ink, 1.6);
        // Set again after the chevron because the cursor line needs a wider pen with round ends
        // than the window's outline.
        painter.setPen(QPen(colours.ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(centre.x() + 0.5, centre.y() + 3),
                         QPointF(centre.x() + 5.5, centre.y() + 3));
    }
    painter.restore();
}

// A pill with a funnel struck through by a small cross: "show every bag again".
void SkinPainter::DrawRemoveFilterButton(SkinState state, QSizeF size)
{
    const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    // Leaves 2 pixels at the top and sides and 4 below for the shadow. Half the body's height
    // serves as the radius, which makes the ends full half circles.
    const QRectF body(2, 2, size.width() - 4, size.height() - 6);
    if (state != SkinState::Disabled && state != SkinState::Down)
        SkinShapes::SoftShadow(painter, body, body.height() / 2, 3, QPointF(0, 1), 40);
    SkinShapes::Panel(painter, body, body.height() / 2, colours.fill, colours.border);
    const QPointF funnel(body.center().x() - 6, body.center().y());
    DrawFunnel(funnel, body.height() * 0.5, colours.ink);
    const QColor cross = state == SkinState::Disabled ? colours.ink : SkinStyle::Danger();
    // Funnel and cross are sized from the pill's height. A region 30 high has a body of 24, so the
    // funnel is 12 high and the cross sits 8.4 right of and about 4.3 below its centre. The cross
    // comes last so that it lies over the funnel.
    SkinShapes::Cross(painter, QPointF(funnel.x() + body.height() * 0.35, funnel.y() + body.height() * 0.18),
                      6, cross, 1.8);
}

void SkinPainter::DrawFunnel(QPointF centre, qreal height, const QColor& ink)
{
    // The outline is given in shares of this half height. For a height of 12 the rim is 12 wide,
    // the sides narrow to a spout 2.4 wide just below the centre, and the spout ends at 6 on the
    // right but 4.5 on the left, which gives it a slanted tip.
    const qreal half = height / 2;
    QPainterPath funnel;
    funnel.moveTo(centre.x() - half, centre.y() - half);
    funnel.lineTo(centre.x() + half, centre.y() - half);
    funnel.lineTo(centre.x() + half * 0.2, centre.y() + half * 0.1);
    funnel.lineTo(centre.x() + half * 0.2, centre.y() + half);
    funnel.lineTo(centre.x() - half * 0.2, centre.y() + half * 0.75);
    funnel.lineTo(centre.x() - half * 0.2, centre.y() + half * 0.1);
    funnel.closeSubpath();
    // Restores pen and brush itself, so the caller can go on drawing with its own settings.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(funnel);
    painter.restore();
}
