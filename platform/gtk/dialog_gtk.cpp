// The Open File dialog on GTK3: a file chooser dialog (not the native one, which cannot
// carry an extra widget) with the settings panel as its extra widget.
#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_init.h"
#include "platform/message_box.h"
#include "resources/settings_panel.h"
#include "settings/dialog_selection.h"
#include "settings/open_dialog.h"
#include "settings/settings_panel.h"

namespace korvel {

namespace {

constexpr char kMovieFilterName[] = "Movie File (*.qem;*.gor;*.tam;*.lub)";
constexpr char kAllFilterName[] = "All File (*.*)";

gboolean isMovieName(const GtkFileFilterInfo* info, gpointer) {
  const char* name = info->display_name ? info->display_name : info->filename;
  if (!name) return FALSE;
  const char* dot = std::strrchr(name, '.');
  if (!dot) return FALSE;
  for (const char* extension : {".qem", ".gor", ".tam", ".lub"}) {
    if (g_ascii_strcasecmp(dot, extension) == 0) return TRUE;
  }
  return FALSE;
}

void addFilters(GtkFileChooser* chooser) {
  GtkFileFilter* movies = gtk_file_filter_new();
  gtk_file_filter_set_name(movies, kMovieFilterName);
  gtk_file_filter_add_custom(movies,
                             static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME |
                                                             GTK_FILE_FILTER_DISPLAY_NAME),
                             isMovieName, nullptr, nullptr);
  gtk_file_chooser_add_filter(chooser, movies);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, kAllFilterName);
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  gtk_file_chooser_set_filter(chooser, movies);
}

// The panel font's dialog base units in pixels: the average width of the Latin letters
// and the line height.
void baseUnits(GtkWidget* widget, double& unitX, double& unitY) {
  PangoLayout* layout = gtk_widget_create_pango_layout(
      widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  PangoFontDescription* font = pango_font_description_from_string(kPanelFont);
  pango_font_description_set_size(font, kPanelFontPoints * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  pango_font_description_free(font);
  g_object_unref(layout);
  unitX = width > 0 ? (width / 26.0 + 1) / 2 / 4 : 1.5;
  unitY = height > 0 ? height / 8.0 : 1.6;
}

void installPanelStyle() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rules = std::string("#korvel-panel { font-family: \"") + kPanelFont +
                            "\", sans-serif; font-size: " + std::to_string(kPanelFontPoints) +
                            "pt; }";
  gtk_css_provider_load_from_data(css, rules.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

struct PanelButton {
  int id;
  GtkWidget* widget;
};

struct Panel {
  GtkWidget* root = nullptr;
  std::vector<PanelButton> buttons;
  std::vector<GtkWidget*> noneButtons;  // one hidden radio per group: "none selected"
};

std::string widgetNameOf(int id) { return "korvel-panel-" + std::to_string(id); }

// The panel laid out after its template. The file chooser's own controls stand above
// the panel instead of in its placeholder, so the controls below the placeholder move up
// by its height.
Panel buildPanel(const PlayerSettings& settings) {
  installPanelStyle();
  Panel panel;
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_name(fixed, "korvel-panel");
  panel.root = fixed;
  double unitX = 1.5;
  double unitY = 1.6;
  baseUnits(fixed, unitX, unitY);
  const PanelControl* placeholder = findPanelControl(kPanelPlaceholderId);
  const int shift = placeholder->height + 2;
  auto px = [&](int units) { return static_cast<int>(std::lround(units * unitX)); };
  auto py = [&](int units) { return static_cast<int>(std::lround(units * unitY)); };

  const PanelButtons selected = selectButtons(settings);
  GtkWidget* groupLeader = nullptr;
  GtkWidget* groupNone = nullptr;
  bool groupHasSelection = false;
  auto closeGroup = [&] {
    if (groupNone && !groupHasSelection) {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(groupNone), TRUE);
    }
    groupLeader = nullptr;
    groupNone = nullptr;
    groupHasSelection = false;
  };
  // Frames first, so that the buttons are drawn over them.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < kPanelControlCount; ++i) {
      const PanelControl& c = kPanelControls[i];
      const bool frame = c.kind == PanelKind::kGroupBox || c.kind == PanelKind::kTitle;
      if (c.kind == PanelKind::kPlaceholder || frame != (pass == 0)) continue;
      const int y = c.y >= placeholder->y + placeholder->height ? c.y - shift : c.y;
      GtkWidget* widget = nullptr;
      if (c.kind == PanelKind::kGroupBox) {
        widget = gtk_frame_new(c.label);
      } else if (c.kind == PanelKind::kTitle) {
        widget = gtk_frame_new(nullptr);
        gtk_frame_set_shadow_type(GTK_FRAME(widget), GTK_SHADOW_IN);
        GtkWidget* label = gtk_label_new(c.label);
        gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
        gtk_container_add(GTK_CONTAINER(widget), label);
      } else if (c.kind == PanelKind::kRadio) {
        if (c.groupStart) {
          closeGroup();
          groupNone = gtk_radio_button_new(nullptr);
          g_object_ref_sink(groupNone);
          panel.noneButtons.push_back(groupNone);
          groupLeader = groupNone;
        }
        widget = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(groupLeader), c.label);
        if (selected.count(c.id)) {
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), TRUE);
          groupHasSelection = true;
        }
      } else {
        closeGroup();
        widget = gtk_check_button_new_with_label(c.label);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), selected.count(c.id) ? TRUE : FALSE);
      }
      gtk_widget_set_name(widget, widgetNameOf(c.id).c_str());
      if (c.tooltip) gtk_widget_set_tooltip_text(widget, c.tooltip);
      gtk_widget_set_size_request(widget, px(c.width), py(c.height));
      gtk_fixed_put(GTK_FIXED(fixed), widget, px(c.x), py(y));
      if (c.kind == PanelKind::kRadio || c.kind == PanelKind::kCheck) {
        panel.buttons.push_back({c.id, widget});
      }
    }
    closeGroup();
  }
  gtk_widget_set_size_request(fixed, px(kPanelWidth), py(kPanelHeight - shift));
  gtk_widget_show_all(fixed);
  return panel;
}

// The screen's work area in GTK's pixels (logical ones: with GDK_SCALE=2 a 1280 × 1024
// screen is 640 × 512 of them).
GdkRectangle workArea() {
  GdkRectangle area{0, 0, 1024, 768};
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return area;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// What the file chooser needs above the panel at the least (its path bar, a few lines of
// the file list, the file name and filter rows) and the dialog's own rows (title, the
// Open and Cancel buttons), in GTK's pixels.
constexpr int kChooserLeastHeight = 230;
constexpr int kDialogRowsHeight = 110;

// The panel as the dialog's extra widget: as it is where the screen has room for it
// below the chooser, else in a scrolled view of the height that is left, so that the
// dialog fits the screen (with a large GDK_SCALE too) and its buttons never lie on the
// panel; the panel's text keeps its size and is scrolled to.
GtkWidget* panelView(const Panel& panel, const GdkRectangle& area) {
  int width = 0;
  int height = 0;
  gtk_widget_get_size_request(panel.root, &width, &height);
  const int room = area.height - kChooserLeastHeight - kDialogRowsHeight;
  if (height <= room) return panel.root;
  GtkWidget* view = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(view, "korvel-panel-view");
  const bool narrow = width > area.width - 24;
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(view), narrow ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(view), room > 100 ? room : 100);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(view), TRUE);
  gtk_container_add(GTK_CONTAINER(view), panel.root);
  gtk_widget_show(view);
  return view;
}

PanelButtons readPanel(const Panel& panel) {
  PanelButtons on;
  for (const PanelButton& button : panel.buttons) {
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button.widget))) on.insert(button.id);
  }
  return on;
}

void releasePanel(Panel& panel) {
  for (GtkWidget* none : panel.noneButtons) {
    gtk_widget_destroy(none);
    g_object_unref(none);
  }
  panel.noneButtons.clear();
  panel.buttons.clear();
}

std::vector<std::string> chosenFiles(GtkFileChooser* chooser) {
  std::vector<std::string> files;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = names; item; item = item->next) {
    files.emplace_back(static_cast<const char*>(item->data));
  }
  g_slist_free_full(names, g_free);
  return files;
}

void startAt(GtkFileChooser* chooser, const DialogStart& start) {
  gchar* current = g_get_current_dir();
  const std::string folder = start.folder.empty() ? std::string(current) : start.folder;
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  if (!start.file.empty()) {
    const std::string file = start.file[0] == '/' ? start.file : folder + "/" + start.file;
    gtk_file_chooser_select_filename(chooser, file.c_str());
  }
  g_free(current);
}

int openGtkDialog(char* path, int pathSize, int& fileOffset, PlayerSettings& settings) {
  if (!path || pathSize <= 0) return 0;
  const DialogStart start = dialogStartFor(path);
  if (!gtkAvailable()) return 0;
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Open", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_widget_set_name(dialog, "korvel-open-dialog");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT),
                      "korvel-open-button");
  gtk_widget_set_name(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL),
                      "korvel-cancel-button");
  addFilters(chooser);
  Panel panel = buildPanel(settings);
  const GdkRectangle area = workArea();
  gtk_file_chooser_set_extra_widget(chooser, panelView(panel, area));
  gtk_window_set_default_size(GTK_WINDOW(dialog), area.width < 760 ? area.width : 760,
                              area.height < 720 ? area.height : 720);
  startAt(chooser, start);

  int result = 0;
  while (gtkRunDialog(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (!acceptChosenFiles(chosenFiles(chooser), path, pathSize, fileOffset)) continue;
    readBackButtons(readPanel(panel), settings);
    result = 1;
    break;
  }
  releasePanel(panel);
  gtk_widget_destroy(dialog);
  gtkDrainEvents();
  return result;
}

const DialogOps kGtkDialog{"gtk", gtkAvailable, openGtkDialog};

}  // namespace

const DialogOps* gtkDialogOps() { return &kGtkDialog; }

}  // namespace korvel
