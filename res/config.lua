-- Settings of the client. Read once at launch; nothing overrides them.

Config = {}
Config.Cdn = "http://127.0.0.1:8765/varnel/start/android/"
Config.Game = "127.0.0.1"
Config.serverPort = 9000
Config.LoginPort = 10000
Config.RegPort = 10000
Config.server_list = "http://127.0.0.1:8765/web/index.php/old_api/Api/getJsonData.html?system=android"
Config.game_info_url = "http://127.0.0.1:8765/web/index.php/old_api/Api/getNewPublicity?terrace=332"

-- build flag for the game code
BANSHU_DEV = false

-- 0: no log lines; above 0: every gamelog line is written
DEBUG = 0

-- frame statistics and the memory overlay
DEBUG_FPS = false

GAME_FPS = 45

DEBUG_MEM = false

LOAD_DEPRECATED_API = false

LOAD_SHORTCODES_API = false

CONFIG_SCREEN_ORIENTATION = "portrait"

-- window made where the device has none, and the reference aspect
CONFIG_GAME_VIEW_WIDTH = 1334.0
CONFIG_GAME_VIEW_HEIGHT = 750.0

-- design resolution
CONFIG_SCREEN_WIDTH = 1334
CONFIG_SCREEN_HEIGHT = 750

-- "EXACT_FIT", "NO_BORDER", "SHOW_ALL", "FIXED_HEIGHT" or "FIXED_WIDTH"
CONFIG_SCREEN_SCALE_MODE = "EXACT_FIT"

CONFIG_GAME_NAME = "game"

-- the engine's script framework is used
ENGINE_USE_FRAMEWORK = true
