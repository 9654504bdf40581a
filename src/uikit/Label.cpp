// Text controls and the rich-text markup.
#include "uikit/Label.h"

#include "uikit/ControlHost.h"

#include <algorithm>

namespace uikit {
namespace {

// Running style during parsing: colours form a stack so that closing one restores the outer
// colour, the counters let nested style tags balance, and link holds the open link's index or -1.
struct MarkupState {
    std::vector<std::uint32_t> colors;
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int link = -1;
};

// Applies one tag; false when it is not a tag of the markup (it is then kept as text).
bool ApplyTag(const std::wstring& tag, MarkupState& state, ParsedMarkup& out) {
    if (tag.empty()) return false;
    // The name runs to the first space and the argument is the rest with leading spaces removed,
    // so "a  page" gives name "a" and argument "page".
    std::wstring name = tag.substr(0, tag.find(L' '));
    std::wstring arg = name.size() < tag.size() ? tag.substr(name.size() + 1) : std::wstring();
    while (!arg.empty() && arg.front() == L' ') arg.erase(arg.begin());
    if (name == L"c") {
        state.colors.push_back(ParseColor(arg));
    } else if (name == L"/c") {
        if (!state.colors.empty()) state.colors.pop_back();
    } else if (name == L"b") {
        ++state.bold;
    } else if (name == L"/b") {
        // Closing tags floor at zero, so a stray closing tag cannot cancel a later opening one.
        state.bold = std::max(0, state.bold - 1);
    } else if (name == L"i") {
        ++state.italic;
    } else if (name == L"/i") {
        state.italic = std::max(0, state.italic - 1);
    } else if (name == L"u") {
        ++state.underline;
    } else if (name == L"/u") {
        state.underline = std::max(0, state.underline - 1);
    } else if (name == L"a") {
        // A link opens a new entry whose target is the argument; its text is collected by
        // AppendText as runs arrive.
        state.link = static_cast<int>(out.links.size());
        out.links.push_back({arg, std::wstring()});
    } else if (name == L"/a") {
        state.link = -1;
    } else if (name == L"n") {
        TextRun br;
        br.lineBreak = true;
        out.runs.push_back(br);
    } else {
        return false;
    }
    return true;
}

void AppendText(const std::wstring& text, const MarkupState& state, ParsedMarkup& out) {
    if (text.empty()) return;
    TextRun run;
    run.color = state.colors.empty() ? 0 : state.colors.back();
    run.bold = state.bold > 0;
    run.italic = state.italic > 0;
    run.underline = state.underline > 0;
    run.link = state.link;
    // Text joins the previous run when look and link match and that run is not a line break, and
    // either way it is added to its link's text.
    if (!out.runs.empty()) {
        TextRun& last = out.runs.back();
        if (!last.lineBreak && last.color == run.color && last.bold == run.bold && last.italic == run.italic &&
            last.underline == run.underline && last.link == run.link) {
            last.text += text;
            if (run.link >= 0) out.links[static_cast<size_t>(run.link)].text += text;
            return;
        }
    }
    run.text = text;
    if (run.link >= 0) out.links[static_cast<size_t>(run.link)].text += text;
    out.runs.push_back(run);
}

}  // namespace

std::wstring ParsedMarkup::PlainText() const {
    std::wstring text;
    for (const auto& run : runs) text += run.lineBreak ? std::wstring(L"\n") : run.text;
    return text;
}

ParsedMarkup ParseMarkup(const std::wstring& text) {
    ParsedMarkup out;
    MarkupState state;
    std::wstring pending;
    size_t pos = 0;
    while (pos < text.size()) {
        wchar_t open = text[pos];
        // Pending text is flushed before a tag is tried; a bracket with no matching closer of its
        // own kind, or an unknown tag, falls through as literal text, so "{b}Hi{/b} <x>" gives a
        // bold "Hi" and a plain " <x>".
        if (open == L'{' || open == L'<') {
            wchar_t close = open == L'{' ? L'}' : L'>';
            size_t end = text.find(close, pos + 1);
            if (end != std::wstring::npos) {
                std::wstring tag = text.substr(pos + 1, end - pos - 1);
                AppendText(pending, state, out);
                pending.clear();
                if (ApplyTag(tag, state, out)) {
                    pos = end + 1;
                    continue;
                }
            }
        }
        if (open == L'\n') {
            AppendText(pending, state, out);
            pending.clear();
            TextRun br;
            br.lineBreak = true;
            out.runs.push_back(br);
            ++pos;
            continue;
        }
        pending += open;
        ++pos;
    }
    AppendText(pending, state, out);
    for (auto& link : out.links) {
        // A link written without a target uses its text, so "{a}home{/a}" targets "home".
        if (link.target.empty()) link.target = link.text;
    }
    return out;
}

void RichLabel::SetText(const std::wstring& text) {
    m_markup = ParseMarkup(text);
    // Hover and press are reset because link indices from the old markup no longer apply.
    m_hotLink = -1;
    m_pushedLink = -1;
    Control::SetText(text);
    LayoutPieces();
}

void RichLabel::SetPos(const Rect& rect) {
    Control::SetPos(rect);
    // Wrapping depends on the width, so every move or resize lays the pieces out again.
    LayoutPieces();
}

void RichLabel::LayoutPieces() {
    m_pieces.clear();
    Rect area = m_rect.Deflate(TextPadding());
    // With no room inside the padding nothing is laid out, so nothing paints and no link can be
    // hit.
    if (area.IsEmpty()) return;
    FontSpec base = FontOf(Font());
    int lineHeight = MeasureText(L"国", Font()).cy;
    int x = area.left;
    int line = 0;
    for (size_t i = 0; i < m_markup.runs.size(); ++i) {
        const TextRun& run = m_markup.runs[i];
        if (run.lineBreak) {
            x = area.left;
            ++line;
            continue;
        }
        FontSpec font = base;
        font.bold = font.bold || run.bold;
        Piece piece;
        piece.run = i;
        int pieceLeft = x;
        for (wchar_t ch : run.text) {
            // Characters are measured one by one with the run's bold, through the host canvas when
            // attached, otherwise by the headless rule.
            int w = Host() ? Host()->GetCanvas().MeasureText(std::wstring(1, ch), font).cx
                           : HeadlessCanvas::CharWidth(ch, font.size);
            // Wrap when a character would cross the right edge unless it is first on its line, so
            // each line takes at least one character; at size 12 in a 100-pixel area, 14 ASCII
            // characters fit in 98 pixels and the 15th starts a new line.
            if (x + w > area.right && x > area.left) {
                if (!piece.text.empty()) {
                    // Top and bottom hold the line number until the pass below converts them to
                    // pixels.
                    piece.rect = {pieceLeft, line, x, line};
                    m_pieces.push_back(piece);
                    piece.text.clear();
                }
                x = area.left;
                ++line;
                pieceLeft = x;
            }
            piece.text += ch;
            x += w;
        }
        if (!piece.text.empty()) {
            piece.rect = {pieceLeft, line, x, line};
            m_pieces.push_back(piece);
        }
    }
    // Lines are numbered above; turn them into rows, a single line centred vertically.
    int lines = line + 1;
    int top = area.top;
    // With 16-pixel lines, a single line in a 40-pixel area starts 12 pixels down; more lines
    // start at the top.
    if (lines == 1) top = area.top + (area.Height() - lineHeight) / 2;
    for (auto& piece : m_pieces) {
        int row = piece.rect.top;
        piece.rect.top = top + row * lineHeight;
        piece.rect.bottom = piece.rect.top + lineHeight;
    }
}

std::vector<std::pair<Rect, int>> RichLabel::LinkRects() const {
    std::vector<std::pair<Rect, int>> rects;
    for (const auto& piece : m_pieces) {
        int link = m_markup.runs[piece.run].link;
        if (link >= 0) rects.emplace_back(piece.rect, link);
    }
    return rects;
}

int RichLabel::LinkAt(Point pt) const {
    for (const auto& [rect, link] : LinkRects()) {
        if (rect.Contains(pt)) return link;
    }
    return -1;
}

void RichLabel::DoEvent(Event& event) {
    switch (event.type) {
    case EventType::MouseMove:
        // Moves only track the hovered link, which PaintText underlines, and are not passed to the
        // base control.
        m_hotLink = LinkAt(event.pt);
        return;
    case EventType::MouseLeave:
        m_hotLink = -1;
        m_pushedLink = -1;
        Control::DoEvent(event);
        return;
    case EventType::ButtonDown:
        // A disabled label remembers no link; a press off a link goes to the base control.
        m_pushedLink = IsEnabledInTree() ? LinkAt(event.pt) : -1;
        if (m_pushedLink < 0) Control::DoEvent(event);
        return;
    case EventType::ButtonUp: {
        int link = LinkAt(event.pt);
        int pushed = m_pushedLink;
        m_pushedLink = -1;
        // The link fires only when press and release land on the same link, with its index as
        // wParam and its target as text.
        if (pushed >= 0 && link == pushed) {
            Notify(kNotifyLink, static_cast<std::uintptr_t>(link), 0, m_markup.links[static_cast<size_t>(link)].target);
            return;
        }
        Control::DoEvent(event);
        return;
    }
    default:
        Control::DoEvent(event);
    }
}

void RichLabel::PaintText(Canvas& canvas) {
    FontSpec base = FontOf(Font());
    for (const auto& piece : m_pieces) {
        const TextRun& run = m_markup.runs[piece.run];
        FontSpec font = base;
        font.bold = font.bold || run.bold;
        font.italic = font.italic || run.italic;
        // Besides the run's own underline, the hovered link is underlined.
        font.underline = font.underline || run.underline || (run.link >= 0 && run.link == m_hotLink);
        std::uint32_t color = run.color ? run.color : TextColor();
        // Each piece was laid out as one line, so it is drawn single-line and left-aligned in its
        // rectangle.
        canvas.DrawString(piece.rect, piece.text, font, color, kTextSingleLine | kTextLeft);
    }
}

}  // namespace uikit
