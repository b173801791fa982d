// The output of one encoding pass: written under its temporary name,
// opened so that no other name, link or pass can make it write where it
// should not, and put in the destination's place only when complete.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/pass_file.h"
#include "engine/pass_host.h"
#include "engine/system/file_system.h"

namespace zelvo {

// The question asked before a file is replaced.
inline constexpr std::string_view kReplaceTitle = "Dikkat ! - Zelvo s Encoder";
inline constexpr std::string_view kReplaceText =
    "Hedef dosya zaten mevcut.Dosyanin \xc3\xbc"
    "zerine yazilsin mi ?";

// Where the output goes and how it takes its place. Every output is written
// under its temporary name and renamed over the destination when complete,
// so that no link planted at the destination is written through and no
// interrupted pass leaves a half-written file under the final name.
struct OutputPlan {
  std::string destination;           // the name that holds the output at the end
  bool in_place = false;             // the destination is the source
  bool destination_exists = false;   // as the plan found it: asked about before it is replaced
  bool destination_is_link = false;  // the link goes; what it points to is left alone
  bool never_replace = false;        // the rename takes the name only while it is free
  // In place, a file under the temporary name is asked about and replaced
  // on Yes (the window); else it is left alone and a free name is taken.
  bool leftover_asked_about = true;
};

// Works out the plan: the same file under another path text is worked in
// place too, or the pass would replace the source it reads. A link to the
// source is replaced at the file it points to. A file in place that the
// pass could not give back to its owner is refused.
OutputPlan plan_output(FileSystem& fs, const std::string& source, const FileStatus& opened,
                       const std::string& destination);

class Output {
 public:
  Output(FileSystem& fs, OutputPlan plan, const FileStatus& source);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // Opens the output, asking first about each file of its names that is
  // there; false when the user would not have one replaced, with every
  // file it opened closed again.
  bool open(PassHost& host);
  FileHandle handle() const { return file_->handle(); }
  const std::string& path() const { return file_->path(); }
  // The name of a file found under the temporary name and left alone;
  // empty when there was none or it was replaced.
  const std::string& leftover_kept() const { return leftover_kept_; }
  // Puts the complete output in its place and closes it; in place, the
  // source too (`source`, held until then).
  void finish(File& source);

 private:
  std::optional<File> probe(PassHost& host, bool& refused, int& error);
  std::optional<File> hold_leftover(FileStatus& status);
  bool remove_leftover(const FileStatus& asked_about);

  FileSystem& fs_;
  OutputPlan plan_;
  FileStatus source_;
  std::string temporary_;
  std::optional<File> file_;
  std::optional<File> replaced_;  // an existing destination that the rename replaces
  // A file no pass held under the temporary name, left alone but held by
  // this pass, so that a second pass to the same destination finds it in
  // use even though this one writes under a free name.
  std::optional<File> leftover_;
  std::optional<FileStatus> created_;  // the file this pass made under the temporary name
  std::string leftover_kept_;
  bool temporary_created_ = false;
};

}  // namespace zelvo
