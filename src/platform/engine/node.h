// The scene graph: nodes with children, scenes, sprites. A node is a script
// object, so it can be handed to modules as a value.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/geometry.h"
#include "platform/script/value.h"

namespace startline::engine {

class Node;
using NodePtr = std::shared_ptr<Node>;

class Node : public script::Object {
 public:
  static NodePtr create() { return std::make_shared<Node>(); }
  ~Node() override;
  const char* kind() const override { return "Node"; }

  // Adds a child; it leaves any parent it had. Children draw in z order, then
  // in the order added.
  void add_child(const NodePtr& child, int z_order = 0);
  void remove_child(Node* child);
  void remove_from_parent();
  void remove_all_children();
  Node* parent() const { return parent_; }
  const std::vector<NodePtr>& children() const { return children_; }
  // The first child, at any depth, with this name.
  NodePtr find_child(const std::string& name) const;

  int z_order() const { return z_order_; }
  void set_position(Vec2 p) { position_ = p; }
  Vec2 position() const { return position_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }
  void set_visible(bool v) { visible_ = v; }
  bool visible() const { return visible_; }
  // Size of what the node shows (a sprite's image); zero for a plain node.
  virtual Size content_size() const { return content_size_; }
  void set_content_size(Size s) { content_size_ = s; }

  // One line per node, children indented: for the CLI and tests.
  std::string describe(int depth = 0) const;
  virtual std::string describe_self() const;

 private:
  Node* parent_ = nullptr;
  std::vector<NodePtr> children_;
  int z_order_ = 0;
  Vec2 position_;
  Size content_size_;
  std::string name_;
  bool visible_ = true;
};

class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
  const char* kind() const override { return "Scene"; }
  std::string describe_self() const override;
};

// A sprite shows an image. It is made from an image path looked up through the
// search paths; it reads the image's header for its size.
class Sprite : public Node {
 public:
  Sprite(std::string path, Size size) : path_(std::move(path)) { set_content_size(size); }
  const char* kind() const override { return "Sprite"; }
  const std::string& image_path() const { return path_; }
  std::string describe_self() const override;

 private:
  std::string path_;
};

// Width and height of an image file from its header, or nothing when the file
// is missing or is not an image.
std::optional<Size> image_size(const std::string& full_path);

// A node that shows text (overlays, dialogs).
class Label : public Node {
 public:
  explicit Label(std::string text) : text_(std::move(text)) {}
  const char* kind() const override { return "Label"; }
  void set_text(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }
  std::string describe_self() const override;

 private:
  std::string text_;
};

}  // namespace startline::engine
