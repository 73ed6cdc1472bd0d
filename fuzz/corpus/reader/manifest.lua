return {
	["UI/start/load/bg_in.jpg"] = "6c7a1c712aaf",
	["config.lua"] = "224d619a94ad",
	["config/ResDownloadVersion.lua"] = "7efd15717739",
}
