// Skeletal animation: exported armature files registered with a data manager,
// and armatures made by name that play one of their named animations.
//
// An exported armature file is JSON of this shape:
//   {"format": "startline-armature", "version": 1,
//    "armatures": [{"name": "Face",
//                   "animations": [{"name": "face1", "frames": 8, "frame_interval": 0.1}]}]}
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/file_utils.h"
#include "platform/engine/node.h"

namespace startline::ui {

struct AnimationData {
  std::string name;
  int frames = 1;
  double frame_interval = 1.0 / 30;
};

struct ArmatureData {
  std::string name;
  std::string file;  // the file it was registered from
  std::vector<AnimationData> animations;
  const AnimationData* find(const std::string& animation) const;
};

using Warn = std::function<void(const std::string&)>;

// Reads the JSON form above; an error message when the text does not hold it.
struct ParsedArmatureFile {
  std::vector<ArmatureData> armatures;
  std::string error;
};
ParsedArmatureFile parse_armature_file(const std::string& text, const std::string& file);

class ArmatureDataManager {
 public:
  ArmatureDataManager(engine::FileUtils& files, Warn warn) : files_(files), warn_(std::move(warn)) {}

  // Registers the armatures of the file found through the search paths; a
  // file registered again replaces its armatures. A missing or malformed file
  // is reported and registers nothing (false).
  bool add_armature_file_info(const std::string& relative_path);
  std::shared_ptr<const ArmatureData> armature(const std::string& name) const;
  // How many times the file has been registered successfully or not.
  int registrations(const std::string& relative_path) const;

 private:
  engine::FileUtils& files_;
  Warn warn_;
  std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
  std::map<std::string, int> registrations_;
};

class Armature : public engine::Node {
 public:
  // `data` is null for an armature whose name is not registered: it shows
  // nothing and plays nothing.
  Armature(std::string name, std::shared_ptr<const ArmatureData> data, Warn warn)
      : name_(std::move(name)), data_(std::move(data)), warn_(std::move(warn)) {}
  const char* kind() const override { return "Armature"; }
  const std::string& armature_name() const { return name_; }
  bool has_data() const { return data_ != nullptr; }

  // Starts the named animation, looping. An unknown name is reported, and the
  // armature keeps the name but plays nothing (false).
  bool play(const std::string& animation);
  const std::string& animation() const { return animation_; }
  bool playing() const { return playing_; }

  std::string describe_self() const override;

 private:
  std::string name_;
  std::shared_ptr<const ArmatureData> data_;
  Warn warn_;
  std::string animation_;
  bool playing_ = false;
};

}  // namespace startline::ui
