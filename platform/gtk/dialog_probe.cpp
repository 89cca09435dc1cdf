/*
 * Looks up the open dialog afresh by widget name on each request, so no widget pointer is kept
 * from one call to the next. Work meant for the dialog's modal loop waits in a map under a number,
 * and the GLib timer carries only that number; taking the entry out of the map is what cancels a
 * step. The queries and the actions expect to run on the GTK thread, usually from within such a
 * step.
 */
#include "platform/gtk/dialog_probe.h"

#include <gtk/gtk.h>

#include <cstring>
#include <map>

namespace korvel {

namespace {

// Depth first, a widget before its children. gtk_container_forall also visits internal children,
// which gtk_container_foreach would leave out.
GtkWidget* findNamed(GtkWidget* widget, const char* name) {
  if (std::strcmp(gtk_widget_get_name(widget), name) == 0) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  // A lambda handed to a C callback cannot capture, so the name and the result travel through the
  // data pointer.
  struct Search {
    const char* name;
    GtkWidget* found;
  } search = {name, nullptr};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* s = static_cast<Search*>(data);
        // The walk cannot be stopped early; after the first match the remaining children are
        // passed over, so that match is kept.
        if (!s->found) s->found = findNamed(child, s->name);
      },
      &search);
  return search.found;
}

// The list from GTK belongs to the caller but the windows in it do not, so only the list is freed.
// A hidden window of the same name does not count.
GtkWidget* openDialog() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item && !found; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    if (gtk_widget_get_visible(window) &&
        std::strcmp(gtk_widget_get_name(window), "korvel-open-dialog") == 0) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

GtkWidget* namedWidget(const char* name) {
  GtkWidget* dialog = openDialog();
  return dialog ? findNamed(dialog, name) : nullptr;
}

// Asks for mapped, not just visible: a tree view on a page that is not showing can have its
// visible flag set and still be unmapped.
GtkWidget* findMappedTreeView(GtkWidget* widget) {
  if (GTK_IS_TREE_VIEW(widget) && gtk_widget_get_mapped(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* found = static_cast<GtkWidget**>(data);
        if (!*found) *found = findMappedTreeView(child);
      },
      &found);
  return found;
}

// Adds the widget's place in its top-level window to that window's origin on the screen: a window
// at 200,100 with a button at 620,540 gives 820,640. The outputs are left untouched when the
// result is false.
bool screenRectOf(GtkWidget* widget, int& x, int& y, int& width, int& height) {
  if (!widget || !gtk_widget_get_mapped(widget)) return false;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int inTopX = 0;
  int inTopY = 0;
  if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &inTopX, &inTopY)) return false;
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  x = originX + inTopX;
  y = originY + inTopY;
  width = allocation.width;
  height = allocation.height;
  return true;
}

}  // namespace

namespace {

// The steps not run yet, by their main-loop source.
std::map<guint, std::function<void()>>& pendingSteps() {
  static std::map<guint, std::function<void()>> steps;
  return steps;
}

// An id that is no longer in the map belongs to a cancelled step and does nothing. The timer fires
// once.
gboolean runStep(gpointer data) {
  const guint id = GPOINTER_TO_UINT(data);
  auto found = pendingSteps().find(id);
  if (found != pendingSteps().end()) {
    // Moved out and erased before it runs, because a step may itself add steps or clear the map,
    // which would destroy the function while it is running.
    std::function<void()> step = std::move(found->second);
    pendingSteps().erase(found);
    step();
  }
  return G_SOURCE_REMOVE;
}

// Counted here rather than taken from GLib, so that a step can be stored before its timer exists.
guint nextStepId = 1;

}  // namespace

void runOnDialogLoop(int delayMs, std::function<void()> step) {
  const guint id = nextStepId++;
  pendingSteps()[id] = std::move(step);
  g_timeout_add(static_cast<guint>(delayMs), runStep, GUINT_TO_POINTER(id));
}

// Checks, then tries again every 100 ms with 100 less on the clock. With timeoutMs 250 the checks
// see 250, 150, 50 and -50, and the last one runs the step whatever is shown; settleMs is added in
// both cases.
void runWhenDialogShown(std::function<void()> step, int settleMs, int timeoutMs) {
  int x, y, w, h;
  const bool shown = !dialogCurrentFolder().empty() && dialogWidgetScreenRect("korvel-open-button", x, y, w, h);
  if (shown || timeoutMs <= 0) {
    runOnDialogLoop(settleMs, std::move(step));
    return;
  }
  // Each retry is itself a pending step, so cancelDialogLoopSteps ends the waiting too. The lambda
  // is mutable because step is moved on to the next round.
  runOnDialogLoop(100, [step = std::move(step), settleMs, timeoutMs]() mutable {
    runWhenDialogShown(std::move(step), settleMs, timeoutMs - 100);
  });
}

// The timers stay and fire later without finding an entry. The id counter is not reset, so an old
// timer does not pick up a newer step.
void cancelDialogLoopSteps() { pendingSteps().clear(); }

bool dialogWidgetScreenRect(const char* name, int& x, int& y, int& width, int& height) {
  return screenRectOf(namedWidget(name), x, y, width, height);
}

bool dialogWidgetNaturalSize(const char* name, int& width, int& height) {
  GtkWidget* widget = namedWidget(name);
  if (!widget || !gtk_widget_get_mapped(widget)) return false;
  GtkRequisition minimum;
  GtkRequisition natural;
  gtk_widget_get_preferred_size(widget, &minimum, &natural);
  width = natural.width;
  height = natural.height;
  return true;
}

int dialogScaleFactor() {
  GtkWidget* dialog = openDialog();
  return dialog ? gtk_widget_get_scale_factor(dialog) : 0;
}

// panelView creates the widget of this name just when the panel is too high for the screen;
// otherwise the lookup finds nothing.
bool dialogScrollPanel(double fraction) {
  GtkWidget* view = namedWidget("korvel-panel-view");
  if (!view || !GTK_IS_SCROLLED_WINDOW(view)) return false;
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view));
  const double lowest = gtk_adjustment_get_lower(v);
  // The top edge can go no lower than one page above the end: a range of 0 to 600 with a page of
  // 200 puts fraction 0.5 at 200.
  const double highest = gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v);
  gtk_adjustment_set_value(v, lowest + (highest - lowest) * fraction);
  while (gtk_events_pending()) gtk_main_iteration();
  return true;
}

bool dialogFileListScreenRect(int& x, int& y, int& width, int& height) {
  GtkWidget* dialog = openDialog();
  return dialog && screenRectOf(findMappedTreeView(dialog), x, y, width, height);
}

bool dialogSelectFiles(const std::vector<std::string>& files) {
  GtkWidget* dialog = openDialog();
  if (!dialog) return false;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_unselect_all(chooser);
  bool ok = true;
  for (const std::string& file : files) {
    // The call stands before && so that the remaining files are still selected after one has
    // failed. An empty list just clears the selection and gives true.
    ok = gtk_file_chooser_select_filename(chooser, file.c_str()) && ok;
  }
  return ok;
}

std::vector<std::string> dialogSelectedFiles() {
  std::vector<std::string> files;
  GtkWidget* dialog = openDialog();
  if (!dialog) return files;
  GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  for (GSList* item = names; item; item = item->next) {
    files.emplace_back(static_cast<const char*>(item->data));
  }
  // Both the list and its strings belong to the caller; the names were copied above.
  g_slist_free_full(names, g_free);
  return files;
}

std::string dialogCurrentFolder() {
  GtkWidget* dialog = openDialog();
  if (!dialog) return {};
  gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
  std::string result = folder ? folder : "";
  g_free(folder);
  return result;
}

// A false answer may also mean that no dialog is open or that the name is not a toggle button's.
bool dialogToggleActive(const char* name) {
  GtkWidget* widget = namedWidget(name);
  return widget && GTK_IS_TOGGLE_BUTTON(widget) &&
         gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
}

}  // namespace korvel
