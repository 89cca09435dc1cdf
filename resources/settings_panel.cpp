/*
 * Keeps the panel's contents as one constant table and finds a row in it by id. A reader can walk
 * the rows with kPanelControlCount, or go from a radio button to its box by passing its group
 * value to findPanelControl.
 */
#include "resources/settings_panel.h"

namespace korvel {

namespace {
using K = PanelKind;
}  // namespace

// The radio buttons of a group stand together, ahead of their group box, and just the first has
// groupStart set: 111 to 115 carry group 110, and 111 starts it. Rows follow tab order, not id
// order, so 107 comes before 106. Radio buttons sit 10 units below the top of their box, so a
// moved box needs its buttons moved too.
const PanelControl kPanelControls[] = {
    {1119, K::kPlaceholder, 0, nullptr, nullptr, 8, 28, 280, 70, true},
    {101, K::kTitle, 0, "KORVEL  QEM / LUB / GOR / TAM movie player for Linux SDL2  ver 0.16",
     nullptr, 45, 6, 206, 16, true},

    {111, K::kRadio, 110, "320x240", "このサイズがないビデオカードも結構あります", 22, 110, 48, 10, true},
    {112, K::kRadio, 110, "640x480", "画面サイズを640x480にします", 74, 110, 48, 10, false},
    {113, K::kRadio, 110, "800x600", "画面サイズを800x600にします", 126, 110, 48, 10, false},
    {114, K::kRadio, 110, "1024x768", "画面サイズを1024x768にします", 178, 110, 48, 10, false},
    {115, K::kRadio, 110, "1280x1024", "4MBではVRAM不足です", 230, 110, 48, 10, false},
    {110, K::kGroupBox, 0, "スクリーンサイズ", nullptr, 8, 100, 280, 22, false},

    {121, K::kRadio, 120, "標準", "そのまま表示します", 22, 140, 48, 10, true},
    {122, K::kRadio, 120, "2倍", "2倍に拡大して表示します", 74, 140, 48, 10, false},
    {123, K::kRadio, 120, "3倍", "3倍に拡大して表示します", 126, 140, 48, 10, false},
    {124, K::kRadio, 120, "4倍", "4倍に拡大して表示します", 178, 140, 48, 10, false},
    {125, K::kRadio, 120, "全画面", "画面いっぱいに拡大して表示します", 230, 140, 48, 10, false},
    {120, K::kGroupBox, 0, "表示サイズ", nullptr, 8, 130, 280, 22, false},

    {131, K::kRadio, 130, "変換なし", "ヘッダどおりのフレームレートで再生", 50, 170, 55, 10, true},
    {132, K::kRadio, 130, "NTSC(59.94Hz)", "GOR/TAM/LUBをNTSCのレートに補正します", 110, 170, 70, 10, false},
    {133, K::kRadio, 130, "runo(60.07Hz)", "RUNOで調整されたデータ用に補正します", 190, 170, 70, 10, false},
    {130, K::kGroupBox, 0, "フレームレート補正", nullptr, 8, 160, 280, 22, false},

    {141, K::kRadio, 140, "1画面", "1画面だけに表示します", 30, 200, 35, 10, true},
    {142, K::kRadio, 140, "4画面", "4画面に表示します", 70, 200, 35, 10, false},
    {143, K::kRadio, 140, "9画面", "9画面に表示します", 110, 200, 35, 10, false},
    {144, K::kRadio, 140, "16画面", "16画面に表示します", 150, 200, 35, 10, false},
    {145, K::kRadio, 140, "25画面", "25画面に表示します", 190, 200, 35, 10, false},
    {146, K::kRadio, 140, "36画面", "もう、わけわからん", 230, 200, 55, 10, false},
    {140, K::kGroupBox, 0, "エフェクト再生", nullptr, 8, 190, 280, 22, false},

    {151, K::kRadio, 150, "なし", "多画面表示で同じ内容を表示します", 80, 230, 35, 10, true},
    {152, K::kRadio, 150, "あり", "多画面表示で1フレームずつ遅延をかけて表示します", 180, 230, 35, 10, false},
    {150, K::kGroupBox, 0, "エフェクト遅延", nullptr, 8, 220, 280, 22, false},

    {161, K::kRadio, 160, "終了", "すぐに次のデータを再生します", 50, 260, 50, 10, true},
    {162, K::kRadio, 160, "入力待ち", "キー入力後に同じデータを再生します", 120, 260, 50, 10, false},
    {163, K::kRadio, 160, "自動ループ", "すぐに同じデータを再生します", 190, 260, 50, 10, false},
    {160, K::kGroupBox, 0, "再生後の処理", nullptr, 8, 250, 280, 22, false},

    {102, K::kCheck, 0, "サウンドなし", "音を出しません", 50, 280, 50, 10, false},
    {103, K::kCheck, 0, "ポーズなし", "キー入力をせずに再生を開始します", 120, 280, 50, 10, false},
    {104, K::kCheck, 0, "オーバーレイ表示", "DirectDrawにオーバーレイ機能のないカードが多いです", 190, 280, 70, 10, false},
    {105, K::kCheck, 0, "ベンチモード", "500フレームを再生テストし、何fps出たかを表示します", 50, 295, 50, 10, false},
    {107, K::kCheck, 0, "再生率表示", "正常に再生できたフレーム数を表示します", 120, 295, 50, 10, false},
    {106, K::kCheck, 0, "多画面時にウェイト", "多画面再生時、音にノイズが乗る場合はチェックしてください", 190, 295, 80, 10, false},
};

// The header declares the array without a length, so sizeof works only here, where the table is
// complete.
const std::size_t kPanelControlCount = sizeof kPanelControls / sizeof kPanelControls[0];

// Scans from the top, so ids must be unique: the first match wins. No row has id 0, so the group
// value of a control outside a radio group gives nullptr. The result points into the table and is
// not to be freed.
const PanelControl* findPanelControl(int id) {
  for (const PanelControl& control : kPanelControls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

}  // namespace korvel
