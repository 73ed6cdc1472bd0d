// The written modules run in the reference interpreter and give the numbers
// that were written, so any reader of the module language reads them alike.
#include <gtest/gtest.h>

#include <lua5.4/lua.hpp>

#include "atlas/writer.h"

namespace startline::atlas {
namespace {

struct Lua {
  lua_State* L = luaL_newstate();
  ~Lua() { lua_close(L); }
  // Runs `source`; leaves its first result (or the global table entry) on the stack.
  void run(const std::string& source) {
    ASSERT_EQ(luaL_loadstring(L, source.c_str()), LUA_OK) << lua_tostring(L, -1);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
  }
  // The number at t[key][row][field] of the table on top.
  double at(const char* key, int row, int field) {
    lua_getfield(L, -1, key);
    if (row) lua_rawgeti(L, -1, row);
    lua_rawgeti(L, -1, field);
    double v = lua_tonumber(L, -1);
    lua_pop(L, row ? 3 : 2);
    return v;
  }
  bool is_integer(const char* key, int row, int field) {
    lua_getfield(L, -1, key);
    lua_rawgeti(L, -1, row);
    lua_rawgeti(L, -1, field);
    bool v = lua_isinteger(L, -1);
    lua_pop(L, 3);
    return v;
  }
};

TEST(LuaReference, AnimationTableReadsBackInTheReferenceInterpreter) {
  ActionTable t;
  t.name = "Action_Monster_9104";
  t.paths = {"resource/action/monster/9104_1.pvr.ccz", "resource/action/monster/9104_2.pvr.ccz"};
  t.lists.push_back({{ActionName::stand, Facing::up}, {{1, 2, 3, 4, -39.75, 52.15, 1, 2}, {5, 6, 7, 8, 0, 2, 0, 1}}});
  t.lists.push_back({{ActionName::run, Facing::up}, {}});
  Lua lua;
  lua.run(write_action_table(t));
  EXPECT_EQ(lua.at("stand_up", 1, 5), -39.75);
  EXPECT_EQ(lua.at("stand_up", 1, 6), 52.15);
  EXPECT_EQ(lua.at("stand_up", 1, 8), 2);
  EXPECT_TRUE(lua.is_integer("stand_up", 1, 1));
  EXPECT_FALSE(lua.is_integer("stand_up", 2, 6));  // "2.0" stays a float
  lua_getfield(lua.L, -1, "run_up");
  EXPECT_TRUE(lua_istable(lua.L, -1));
  EXPECT_EQ(lua_rawlen(lua.L, -1), 0u);
  lua_pop(lua.L, 1);
  lua_getfield(lua.L, -1, "paths");
  lua_rawgeti(lua.L, -1, 2);
  EXPECT_STREQ(lua_tostring(lua.L, -1), "resource/action/monster/9104_2.pvr.ccz");
}

TEST(LuaReference, IconAtlasStoresItselfInGameConfig) {
  IconAtlas a;
  a.slot = "Icon_Items";
  a.paths = {"UI/itemIcon/Items_1.png", "UI/itemIcon/Items_2.png", "UI/itemIcon/Items_3.png"};
  a.items.push_back({10287, {945, 1483, 56, 54, -3, 5, 1, 2}});
  Lua lua;
  lua_newtable(lua.L);
  lua_setglobal(lua.L, "GameConfig");
  lua.run(write_icon_atlas(a));
  EXPECT_TRUE(lua_isnil(lua.L, -1));  // returns nothing
  lua_getglobal(lua.L, "GameConfig");
  lua_getfield(lua.L, -1, "Icon_Items");
  EXPECT_EQ(lua.at("i10287", 0, 1), 945);
  EXPECT_EQ(lua.at("i10287", 0, 5), -3);
}

}  // namespace
}  // namespace startline::atlas
