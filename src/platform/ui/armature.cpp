#include "platform/ui/armature.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace startline::ui {

using nlohmann::json;

const AnimationData* ArmatureData::find(const std::string& animation) const {
  for (const auto& a : animations)
    if (a.name == animation) return &a;
  return nullptr;
}

ParsedArmatureFile parse_armature_file(const std::string& text, const std::string& file) {
  ParsedArmatureFile out;
  json doc = json::parse(text, nullptr, false);
  auto fail = [&](const std::string& why) {
    out.armatures.clear();
    out.error = file + ": " + why;
    return out;
  };
  if (doc.is_discarded()) return fail("not JSON");
  if (!doc.is_object() || doc.value("format", "") != "startline-armature") return fail("not an armature file");
  if (!doc.contains("armatures") || !doc["armatures"].is_array()) return fail("no \"armatures\" list");
  for (const auto& a : doc["armatures"]) {
    if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) return fail("an armature without a name");
    ArmatureData data;
    data.name = a["name"].get<std::string>();
    data.file = file;
    if (!a.contains("animations") || !a["animations"].is_array())
      return fail("armature \"" + data.name + "\" has no \"animations\" list");
    for (const auto& m : a["animations"]) {
      if (!m.is_object() || !m.contains("name") || !m["name"].is_string())
        return fail("armature \"" + data.name + "\" has an animation without a name");
      AnimationData anim;
      anim.name = m["name"].get<std::string>();
      if (m.contains("frames")) {
        if (!m["frames"].is_number_integer() || m["frames"].get<long long>() < 1)
          return fail("animation \"" + anim.name + "\" needs a positive whole \"frames\"");
        anim.frames = static_cast<int>(std::min<long long>(m["frames"].get<long long>(), 1 << 20));
      }
      if (m.contains("frame_interval")) {
        if (!m["frame_interval"].is_number() || !(m["frame_interval"].get<double>() > 0))
          return fail("animation \"" + anim.name + "\" needs a positive \"frame_interval\"");
        anim.frame_interval = m["frame_interval"].get<double>();
      }
      data.animations.push_back(std::move(anim));
    }
    out.armatures.push_back(std::move(data));
  }
  return out;
}

bool ArmatureDataManager::add_armature_file_info(const std::string& relative_path) {
  ++registrations_[relative_path];
  auto full = files_.full_path_for(relative_path);
  if (!full) {
    warn_("armature file not found: " + relative_path);
    return false;
  }
  auto text = engine::FileUtils::read_file(*full);
  if (!text) {
    warn_("armature file cannot be read: " + *full);
    return false;
  }
  ParsedArmatureFile parsed = parse_armature_file(*text, relative_path);
  if (!parsed.error.empty()) {
    warn_("armature file rejected: " + parsed.error);
    return false;
  }
  for (auto& a : parsed.armatures) {
    std::string name = a.name;
    armatures_[name] = std::make_shared<const ArmatureData>(std::move(a));
  }
  return true;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::armature(const std::string& name) const {
  auto it = armatures_.find(name);
  return it == armatures_.end() ? nullptr : it->second;
}

int ArmatureDataManager::registrations(const std::string& relative_path) const {
  auto it = registrations_.find(relative_path);
  return it == registrations_.end() ? 0 : it->second;
}

bool Armature::play(const std::string& animation) {
  animation_ = animation;
  playing_ = data_ && data_->find(animation) != nullptr;
  if (!playing_ && data_ && warn_) warn_("armature \"" + name_ + "\" has no animation \"" + animation + "\"");
  return playing_;
}

std::string Armature::describe_self() const {
  std::string out = Node::describe_self() + " " + name_;
  if (!animation_.empty()) out += " playing " + animation_ + (playing_ ? "" : " (unknown)");
  return out;
}

}  // namespace startline::ui
