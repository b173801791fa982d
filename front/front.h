// What the window model asks of a window: each window (Qt, Win32)
// implements it over its own toolkit.
#pragma once

#include <optional>
#include <string>

#include "engine/pass_host.h"
#include "front/view.h"

namespace zelvo {

class PassRelay;

// The boxes whose text the model reads at the moment it needs it.
enum class Box {
  destination,     // Edit2
  password_1,      // Edit3
  password_2,      // Edit4
  password_3,      // Edit5
  again_1,         // Edit6
  again_2,         // Edit7
  again_3,         // Edit8
  old_characters,  // Edit9
  new_characters,  // Edit10
};

// The open-file dialog as the model asks for it.
struct FileChoice {
  std::string title;
  std::string filter_name;     // what the file-type list shows
  std::string filter_pattern;  // "*.*": every name, with a dot or without
  std::string initial;         // the name it opens on, as bytes
};

class Front {
 public:
  virtual ~Front() = default;

  virtual void draw(const View& view) = 0;
  // The box's text now, as UTF-8. The model wipes what it read of a
  // password box once it is used, and keeps no copy between events.
  virtual std::string text(Box box) = 0;
  // The path confirmed in the file dialog, as the name's bytes; nothing
  // for Cancel.
  virtual std::optional<std::string> choose_file(const FileChoice& choice) = 0;
  // A modal notice with OK alone.
  virtual void message(const std::string& title, const std::string& text) = 0;
  // The error box: the error icon and OK.
  virtual void error_box(const std::string& title, const std::string& text) = 0;
  // The Yes/No/Cancel question, Yes the default; dismissing it is Cancel.
  virtual Answer ask(const std::string& title, const std::string& text) = 0;
  // Closes the question if one is open, as Cancel.
  virtual void cancel_question() = 0;
  // Starts the relay (relay.start(wake), with a way to wake this thread
  // from another) and runs until relay.serve() says the pass has ended:
  // painting (relay.paint()) meanwhile, taking no input.
  virtual void run(PassRelay& relay) = 0;
  // Ends the program with the status once the current event is handled.
  virtual void quit(int status) = 0;
  // Brings the window to the front.
  virtual void raise() = 0;
};

}  // namespace zelvo
