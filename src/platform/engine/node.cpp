/*
 * Keeps the scene tree consistent and prints it as text. Parents own their children through shared
 * pointers while a child holds only a raw pointer back, so each way out of children_ must also
 * clear parent_. Insertion keeps the children sorted by z order, and searching and describing walk
 * them in that order. The body of stb_image is compiled here too, so no other source file of the
 * program may define STB_IMAGE_IMPLEMENTATION.
 */
#include "platform/engine/node.h"

#include <algorithm>
#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_OVERRIDE
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#include <stb/stb_image.h>

namespace startline::engine {

Node::~Node() {
  // Others may share a child and outlive this node; its raw pointer back must not dangle.
  for (auto& c : children_) c->parent_ = nullptr;
}

void Node::add_child(const NodePtr& child, int z_order) {
  if (!child || child.get() == this) return;
  // child may refer to an element of the old parent's children_, which the removal erases. This
  // copy keeps the node alive until it is inserted.
  NodePtr keep = child;
  keep->remove_from_parent();
  keep->z_order_ = z_order;
  keep->parent_ = this;
  // Stable: equal z keeps the order of adding.
  auto pos = std::upper_bound(children_.begin(), children_.end(), z_order,
                              [](int z, const NodePtr& n) { return z < n->z_order_; });
  // With z orders 0, 0, 5, a new 0 goes in at index 2, ahead of the 5.
  children_.insert(pos, std::move(keep));
}

void Node::remove_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const NodePtr& n) { return n.get() == child; });
  if (it == children_.end()) return;
  (*it)->parent_ = nullptr;
  // This can drop the last reference and destroy the node, so parent_ is cleared beforehand.
  children_.erase(it);
}

void Node::remove_from_parent() {
  if (parent_) parent_->remove_child(this);
}

void Node::remove_all_children() {
  for (auto& c : children_) c->parent_ = nullptr;
  children_.clear();
}

NodePtr Node::find_child(const std::string& name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c;
    // Depth first: a match below the first child wins over the second child itself.
    if (auto found = c->find_child(name)) return found;
  }
  return nullptr;
}

std::string Node::describe(int depth) const {
  std::string out(static_cast<std::size_t>(depth) * 2, ' ');
  out += describe_self();
  out += '\n';
  for (const auto& c : children_) out += c->describe(depth + 1);
  return out;
}

std::string Node::describe_self() const {
  std::string out = kind();
  if (!name_.empty()) out += " '" + name_ + "'";
  return out;
}

std::string Scene::describe_self() const { return Node::describe_self(); }

std::string Sprite::describe_self() const {
  char buf[128];
  // Only the numbers go through the fixed buffer; the path, of any length, is joined as a string.
  // The result reads like "Sprite 'hero' a.png 64x32 at (10, 20.5)".
  std::snprintf(buf, sizeof buf, " %gx%g at (%g, %g)", content_size().width, content_size().height, position().x,
                position().y);
  return Node::describe_self() + " " + path_ + buf;
}

std::string Label::describe_self() const { return Node::describe_self() + " \"" + text_ + "\""; }

std::optional<Size> image_size(const std::string& full_path) {
  std::FILE* f = std::fopen(full_path.c_str(), "rb");
  if (!f) return std::nullopt;
  int w = 0, h = 0, comp = 0;
  // Returns 0 when the header is not one of the enabled formats. The result is checked after
  // fclose, so the file is closed either way.
  int ok = stbi_info_from_file(f, &w, &h, &comp);
  std::fclose(f);
  if (!ok || w <= 0 || h <= 0) return std::nullopt;
  return Size{static_cast<double>(w), static_cast<double>(h)};
}

}  // namespace startline::engine
