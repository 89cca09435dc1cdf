/*
 * Turns the panel table into the bytes of an extended dialog template: a header with the panel's
 * style, size and font, then one item per table row. A small writer appends little-endian words to
 * a byte vector and pads it so that each item starts on a DWORD boundary. The order of the writes
 * is the format itself, so none can be moved or left out.
 */
#include "platform/win32/panel_template.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "resources/settings_panel.h"

namespace korvel {

const char kWindowsPanelTitle[] = "KORVEL QEM/LUB/GOR/TAM for Windows DirectX ver 0.16";

namespace {

// The panel's font: the Japanese system's proportional Gothic at 9 points.
constexpr wchar_t kTemplateFont[] = L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF";  // ＭＳ Ｐゴシック
constexpr DWORD kPanelStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | DS_CONTROL | DS_MODALFRAME |
                              DS_SETFONT | DS_3DLOOK;
// Atoms of the predefined window classes; an item holds one after a 0xFFFF word in place of a
// class name.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

class TemplateWriter {
 public:
  void word(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void dword(uint32_t v) {
    word(static_cast<uint16_t>(v & 0xFFFF));
    word(static_cast<uint16_t>(v >> 16));
  }
  // The closing zero is always written, so an empty text still takes one word.
  void text(const std::wstring& s) {
    for (wchar_t c : s) word(static_cast<uint16_t>(c));
    word(0);
  }
  // Padding is counted from the start of the vector: a size of 70 grows to 72.
  void alignDword() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

DWORD styleOf(const PanelControl& c) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (c.kind) {
    case PanelKind::kPlaceholder: style |= WS_GROUP; break;
    case PanelKind::kTitle: style |= SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN | WS_GROUP; break;
    // Only the first radio button of a group gets WS_GROUP and WS_TABSTOP, so Tab stops there once
    // and the arrow keys move within the group.
    case PanelKind::kRadio: style |= BS_AUTORADIOBUTTON | (c.groupStart ? WS_GROUP | WS_TABSTOP : 0); break;
    case PanelKind::kCheck: style |= BS_AUTOCHECKBOX | WS_TABSTOP; break;
    case PanelKind::kGroupBox: style |= BS_GROUPBOX; break;
  }
  return style;
}

}  // namespace

std::vector<uint8_t> buildPanelTemplate() {
  TemplateWriter w;
  w.word(1);       // dlgVer
  w.word(0xFFFF);  // signature: extended template
  w.dword(0);      // helpID
  w.dword(0);      // exStyle
  w.dword(kPanelStyle);
  // Must equal the number of items the loop below writes, since the dialog manager reads that
  // many.
  w.word(static_cast<uint16_t>(kPanelControlCount));
  w.word(0);
  w.word(0);
  w.word(static_cast<uint16_t>(kPanelWidth));
  w.word(static_cast<uint16_t>(kPanelHeight));
  w.word(0);  // no menu
  w.word(0);  // the standard dialog class
  w.text(L"Dialog");
  w.word(static_cast<uint16_t>(kPanelFontPoints));
  w.word(FW_NORMAL);
  w.word(0x8000 | 0);  // italic 0, charset: SHIFTJIS_CHARSET (128) in the high byte
  w.text(kTemplateFont);
  for (std::size_t i = 0; i < kPanelControlCount; ++i) {
    const PanelControl& c = kPanelControls[i];
    w.alignDword();
    w.dword(0);  // helpID
    w.dword(0);  // exStyle
    w.dword(styleOf(c));
    w.word(static_cast<uint16_t>(c.x));
    w.word(static_cast<uint16_t>(c.y));
    w.word(static_cast<uint16_t>(c.width));
    w.word(static_cast<uint16_t>(c.height));
    w.dword(static_cast<uint32_t>(c.id));
    w.word(0xFFFF);
    w.word(c.kind == PanelKind::kPlaceholder || c.kind == PanelKind::kTitle ? kStaticClass : kButtonClass);
    // The title row shows the Windows title instead of its table label; a null label becomes an
    // empty text.
    const char* label = c.id == kPanelTitleId ? kWindowsPanelTitle : c.label;
    w.text(label != nullptr ? wideFromUtf8(label) : std::wstring());
    w.word(0);  // no creation data
  }
  return w.take();
}

}  // namespace korvel
