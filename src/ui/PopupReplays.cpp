/*
 * Lists recorded sessions from disk and renders a chosen one to video by starting this same
 * program again as a headless child process. Refresh rebuilds the rows from the recordings folder,
 * and each row's button calls Export. Export keeps the child's process id and the clip path;
 * Update polls that id every frame until the child ends and then reports the outcome. Only one
 * export runs at a time, as there is a single id and a single path to track.
 */
#include "ui/PopupReplays.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "ui/SessionRecorder.h"

extern char** environ;

namespace Orvik::UI {

namespace fs = std::filesystem;

namespace {

// Both anchors share one point and the pivot is the centre, so the position places the element's
// middle relative to that point on the parent.
template <typename T>
T* AddElement(Engine::GameObject* parent, const std::string& name, Engine::Vector2 anchor, Engine::Vector2 position,
              Engine::Vector2 size) {
  Engine::GameObject* o = Engine::GameObject::Create(name, parent);
  T* e = o->AddComponent<T>();
  e->anchorMin = e->anchorMax = anchor;
  e->pivot = {0.5f, 0.5f};
  e->anchoredPosition = position;
  e->sizeDelta = size;
  return e;
}

// "12.5 s, 750 frames", or why the file is no good.
std::string Describe(const fs::path& file) {
  try {
    std::ifstream in(file);
    const nlohmann::json j = nlohmann::json::parse(in);
    // A missing key, a wrong type or unreadable JSON throws here, and the row then reads "damaged"
    // instead of stopping the whole list.
    const double seconds = j.at("recording").at("frames").get<double>() * SessionRecorder::kFrameSeconds;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
  } catch (const std::exception&) {
    return "damaged";
  }
}

}  // namespace

void PopupReplays::Start() {
  if (Engine::UiButton* b = btnClose.Get()) closeToken_ = b->onClick.Subscribe([this] { OnClosePopup(); });
}

void PopupReplays::OnDestroy() {
  if (Engine::UiButton* b = btnClose.Get()) b->onClick.Unsubscribe(closeToken_);
  // An export runs on in its own process; nobody waits for it any more.
}

void PopupReplays::OnShowPopup() {
  PopupView::OnShowPopup();
  Refresh();
}

void PopupReplays::SetStatus(const std::string& text) {
  if (Engine::UiText* t = status.Get()) t->text = text;
}

void PopupReplays::Refresh() {
  Engine::GameObject* list = rows.Get();
  if (!list) return;
  for (const auto& child : list->children()) Engine::World::Destroy(child.get());
  std::vector<fs::path> files;
  // With the error code given, a missing folder yields an empty range rather than an exception,
  // which leads to the "No recordings yet" line.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SessionRecorder::Folder(), ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  // Names carry the time they were stopped at: newest first.
  std::sort(files.begin(), files.end(), std::greater<>());
  if (files.empty()) SetStatus("No recordings yet: press RECORD in the sandbox");
  const int shown = std::min<int>(maxRows, static_cast<int>(files.size()));
  for (int i = 0; i < shown; ++i) {
    const fs::path file = files[static_cast<size_t>(i)];
    // Rows are 100 high and 110 apart, leaving a gap of 10: the four default rows sit at 150, 40,
    // -70 and -180.
    const float y = 150.0f - 110.0f * static_cast<float>(i);
    auto* row = AddElement<Engine::UiPanel>(list, "Replay" + std::to_string(i), {0.5f, 0.5f}, {0, y}, {820, 100});
    row->color = Engine::Color(0.14f, 0.17f, 0.26f, 1);
    Engine::GameObject* r = row->gameObject();
    auto* thumb = AddElement<Engine::UiImage>(r, "Thumbnail", {0, 0.5f}, {80, 0}, {144, 84});
    // The picture is looked for beside the recording under the same name; without one the
    // thumbnail is a dark block.
    fs::path picture = file;
    picture.replace_extension(".png");
    if (fs::exists(picture, ec)) thumb->sprite.path = fs::absolute(picture, ec).string();
    else thumb->color = Engine::Color(0.05f, 0.05f, 0.08f, 1);
    auto* label = AddElement<Engine::UiText>(r, "Name", {0.5f, 0.5f}, {-20, 0}, {380, 80});
    label->text = file.stem().string() + "  " + Describe(file);
    label->fontSize = 26;
    label->alignment = Engine::UiTextAlign::Left;
    auto* button = AddElement<Engine::UiButton>(r, "ButtonExport", {1, 0.5f}, {-90, 0}, {150, 76});
    button->label = "EXPORT";
    button->fontSize = 26;
    // The path is captured by value because the file list is gone once Refresh returns.
    button->onClick.Subscribe([this, file] { Export(file); });
  }
}

bool PopupReplays::Export(const fs::path& recording) {
  // Checked before the clip path changes, so Update still names the running export correctly.
  if (exporting_ > 0) {
    SetStatus("An export is running: " + clip_.filename().string());
    return false;
  }
  clip_ = recording;
  clip_.replace_extension(".mp4");
  // The process id in the folder name keeps two running games from sharing an output folder.
  const fs::path out = fs::temp_directory_path() / ("orvik-export-" + std::to_string(::getpid()));
  // On Linux this link points to the running executable, so the export uses the same program as
  // the game.
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {self,        "--headless",  "--scenario", recording.string(),
                                   "--video",   clip_.string(), "--out",      out.string()};
  // These pointers refer to the strings in args, which must stay unchanged until the spawn; the
  // list has to end with a null pointer. No shell is involved, so a path with spaces remains one
  // argument.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns an error number directly, with 0 for success.
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    SetStatus("Cannot start the export");
    Engine::Log::Errorf("Export: cannot start {}", self);
    return false;
  }
  exporting_ = pid;
  SetStatus("Exporting " + clip_.filename().string() + " ...");
  return true;
}

void PopupReplays::Update() {
  if (exporting_ <= 0) return;
  int wstatus = 0;
  // WNOHANG makes the call return 0 while the child still runs, so the game never blocks here.
  // Once it returns the id, the child has been collected and another export may start.
  if (::waitpid(exporting_, &wstatus, WNOHANG) != exporting_) return;
  exporting_ = 0;
  // Success needs a normal exit with code 0; a child ended by a signal is logged as -1.
  if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) {
    SetStatus("Saved " + clip_.string());
    Engine::Log::Infof("Export saved: {}", clip_.string());
  } else {
    SetStatus("Export failed: " + clip_.filename().string());
    Engine::Log::Errorf("Export failed: {} (status {})", clip_.string(), WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1);
  }
}

ORVIK_REGISTER_COMPONENT(PopupReplays)

}  // namespace Orvik::UI
