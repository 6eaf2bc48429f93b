/*
 * Records a play session as a JSON scenario and, during a replay, gathers the same checkpoints to
 * compare with the recorded ones. Begin or BeginWatch resets the counters, EndOfFrame collects
 * touches and checkpoints, and Finish turns the entries into steps while Expect takes watched
 * checkpoints one by one. Recording and watching can run together and share the click listener,
 * the frame counter and the last seen selection and creation.
 */
#include "ui/SessionRecorder.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include "common/BuildInfo.h"
#include "control/GameController.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/TouchInput.h"
#include "engine/ui/UiButton.h"

namespace Orvik::UI {

using nlohmann::json;

namespace {

// These words go into the file's "phase" field, so changing one changes the recording format.
const char* PhaseName(Engine::TouchPhase p) {
  switch (p) {
    case Engine::TouchPhase::Began: return "began";
    case Engine::TouchPhase::Moved: return "moved";
    case Engine::TouchPhase::Stationary: return "stationary";
    case Engine::TouchPhase::Ended: return "ended";
    case Engine::TouchPhase::Canceled: return "canceled";
  }
  return "began";
}

// Finish writes these words and Expect compares against them, so both must keep using this one
// mapping. Touch and scripted entries are handled before Finish gets here.
const char* KindKey(int kind) {
  switch (kind) {
    case 1: return "ui";
    case 2: return "select";
    default: return "create";
  }
}


}  // namespace

SessionRecorder& SessionRecorder::Get() {
  static SessionRecorder recorder;
  return recorder;
}

void SessionRecorder::Install() {
  // Begin and BeginWatch both call this, and the recorder must join the world only once.
  if (installed_) return;
  order = 50;
  Engine::World::Get().AddSystem(this);
  installed_ = true;
}

void SessionRecorder::Subscribe() {
  if (clickToken_) return;
  clickToken_ = Engine::UiButton::AnyClicked().Subscribe([this](Engine::UiButton& b) {
    // The name is copied because the button may be gone by the time the frame's checkpoints are
    // gathered.
    clicked_.push_back(b.gameObject()->name());
  });
}

// Callers clear their own flag first; otherwise the listener would stay.
void SessionRecorder::Unsubscribe() {
  if (recording_ || watching_) return;  // the other use still listens
  if (clickToken_) Engine::UiButton::AnyClicked().Unsubscribe(clickToken_);
  clickToken_ = 0;
  clicked_.clear();
}

void SessionRecorder::Begin(const Session& session) {
  Install();
  session_ = session;
  // The stored settings steer the game (effects on or off, ...): the replay starts from these.
  settings_ = json::object();
  try {
    std::ifstream in(Engine::Settings::FilePath());
    if (in) {
      json stored = json::parse(in);
      // A missing file, or one without an "entries" object, leaves the settings empty.
      if (stored.contains("entries") && stored["entries"].is_object()) settings_ = stored["entries"];
    }
  } catch (const std::exception&) {
    // The store itself says what is wrong with its file; the recording starts from none.
  }
  recording_ = true;
  entries_.clear();
  entries_.reserve(4096);
  StartCounting();
}

void SessionRecorder::BeginWatch() {
  Install();
  watching_ = true;
  watched_.clear();
  StartCounting();
}

void SessionRecorder::StartCounting() {
  frameStart_ = Engine::Time::time();
  // Both uses count frames from here, so starting one while the other runs restarts the count for
  // both.
  frame_ = 0;
  lastSelected_ = lastCreated_ = nullptr;
  createdCount_ = 0;
  // What the scene started with is not something the player did.
  Checkpoints(scratch_);
  // The call above was made only to bring the last seen selection and creation up to date; its
  // entries are dropped, along with any click names still waiting.
  scratch_.clear();
  Subscribe();
}

void SessionRecorder::EndWatch() {
  watching_ = false;
  // Checkpoints that Expect has not taken are dropped.
  watched_.clear();
  Unsubscribe();
}

void SessionRecorder::Abandon() {
  recording_ = false;
  entries_.clear();
  Unsubscribe();
}

void SessionRecorder::OnWorldReset() {
  // The objects the checkpoints pointed at are gone; a recording cannot go on over a reset.
  if (recording_) Abandon();
  if (watching_) EndWatch();
  lastSelected_ = lastCreated_ = nullptr;
  createdCount_ = 0;
}

// Appends what changed since the last call, in a fixed order: clicks, then selection, then
// creation. Expect depends on that order, since it compares from the front.
void SessionRecorder::Checkpoints(std::vector<Entry>& out) {
  const double at = Engine::Time::time();
  // A click during frame 12 is stored for frame 13, while that frame's touches keep 12.
  const int64_t frame = frame_ + 1;  // replayed at the start of the next frame, after it happened
  for (auto& name : clicked_) out.push_back({at, frame, Kind::Ui, Engine::TouchPhase::Began, 0, {0, 0}, std::move(name)});
  clicked_.clear();
  auto* gc = Orvik::Controller::GameController::Get();
  if (!gc) return;
  Orvik::Controller::ItemSlotEntry* slot = gc->itemSelected.Get();
  const void* selected = slot ? static_cast<const void*>(slot->data.get()) : nullptr;
  // The old pointer is only compared, never followed, as its object may no longer exist. Clearing
  // the selection is also a change and is stored with an empty name.
  if (selected != lastSelected_) {
    lastSelected_ = selected;
    out.push_back({at, frame, Kind::Select, Engine::TouchPhase::Began, 0, {0, 0},
                   slot && slot->data ? slot->data->id : std::string()});
  }
  const auto& created = gc->lstObjCreated;
  Engine::GameObject* last = created.empty() ? nullptr : created.back().Get();
  // Growing from 2 objects to 5 within one frame gives a single entry, named after the last.
  // Removing one ahead of the last updates the count and gives no entry.
  if (created.size() != createdCount_ || last != lastCreated_) {
    if (last && (last != lastCreated_ || created.size() > createdCount_))
      out.push_back({at, frame, Kind::Create, Engine::TouchPhase::Began, 0, {0, 0}, last->name()});
    createdCount_ = created.size();
    lastCreated_ = last;
  }
}

void SessionRecorder::EndOfFrame() {
  if (!recording_ && !watching_) return;
  // Touches carry the time at which the frame began, unlike checkpoints, which carry the time they
  // are gathered. Stationary fingers are left out, as nothing about them changed.
  if (recording_)
    for (const Engine::Touch& t : Engine::TouchInput::Get().allTouches())
      if (t.phase != Engine::TouchPhase::Stationary)
        entries_.push_back({frameStart_, frame_, Kind::Touch, t.phase, t.fingerId, t.position, {}});
  // A replay that is recorded again both watches and records the same checkpoints.
  Checkpoints(scratch_);
  for (auto& e : scratch_) {
    // Copied before the recording below moves the entry away.
    if (watching_) watched_.push_back(e);
    if (recording_) entries_.push_back(std::move(e));
  }
  scratch_.clear();
  frameStart_ = Engine::Time::time();
  ++frame_;
}

// Returns nothing when the checkpoint matches or no watch is running, otherwise a text describing
// the difference.
std::optional<std::string> SessionRecorder::Expect(const std::string& kind, const std::string& name) {
  if (!watching_) return std::nullopt;
  if (watched_.empty()) return "the recording has " + kind + " \"" + name + "\" here, the replay had nothing";
  Entry e = std::move(watched_.front());
  // Taken off even when it does not match, so the next call compares with the checkpoint after it.
  watched_.pop_front();
  const std::string seen = KindKey(static_cast<int>(e.kind));
  if (seen == kind && e.name == name) return std::nullopt;
  return "the recording has " + kind + " \"" + name + "\" here, the replay had " + seen + " \"" + e.name + "\"";
}

void SessionRecorder::AddScriptedStep(const json& step) {
  if (!recording_) return;
  json copy = step;
  // Finish copies every key of a scripted step over the entry's own, so an old time or frame left
  // in here would replace the new one.
  copy.erase("at");
  copy.erase("frame");
  entries_.push_back({Engine::Time::time(), frame_, Kind::Scripted, Engine::TouchPhase::Began, 0, {0, 0}, copy.dump()});
}

json SessionRecorder::Finish() {
  // Cleared first, or Unsubscribe would keep the click listener for this recording.
  recording_ = false;
  Unsubscribe();
  json steps = json::array();
  int touches = 0;
  for (const Entry& e : entries_) {
    json step{{"at", e.at}, {"frame", e.frame}};
    if (e.kind == Kind::Scripted) {
      const json scripted = json::parse(e.name);
      for (auto& [key, value] : scripted.items()) step[key] = value;
    } else if (e.kind == Kind::Touch) {
      step["touch"] = {{"finger", e.finger}, {"phase", PhaseName(e.phase)}, {"screen", {e.screen.x, e.screen.y}}};
      ++touches;
    } else {
      step["expect"] = {{KindKey(static_cast<int>(e.kind)), e.name}};
    }
    steps.push_back(std::move(step));
  }
  // At least one frame at 60 per second, so the duration is never zero.
  const double duration = std::max(Engine::Time::time(), 1.0 / 60.0);
  // Braced initialisers are evaluated from left to right: the step count has to be read in
  // "recording" before "steps" moves the array away.
  json scenario{
      {"description", "A recorded session: " + std::to_string(frame_) + " frames on " + session_.scene},
      {"recording",
       {{"build", Orvik::Utils::BuildId()},
        {"frameSeconds", kFrameSeconds},
        {"frames", frame_},
        {"steps", steps.size()},
        {"touches", touches}}},
      {"scene", session_.scene},
      {"size", {session_.width, session_.height}},
      {"seed", session_.seed},
      {"settings", settings_},
      {"duration", duration},
      {"steps", std::move(steps)}};
  entries_.clear();
  // The recorder lives as long as the program, so the buffer of a long session is given back here.
  entries_.shrink_to_fit();
  return scenario;
}

std::filesystem::path SessionRecorder::Folder() { return Engine::Settings::FilePath().parent_path() / "recordings"; }

std::filesystem::path SessionRecorder::NewFilePath() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // UTC, so names keep their order when the local clock changes.
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::filesystem::path dir = Folder();
  std::filesystem::path file = dir / (std::string("session-") + stamp + ".json");
  // A second file within the same second gets "-2", a third "-3". The name is only checked here,
  // not reserved.
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = dir / (std::string("session-") + stamp + "-" + std::to_string(n) + ".json");
  return file;
}

bool SessionRecorder::WriteAtomically(const std::filesystem::path& file, const json& scenario, std::string& error) {
  return Engine::WriteFileAtomic(file, scenario.dump(1) + "\n", error);
}

}  // namespace Orvik::UI
