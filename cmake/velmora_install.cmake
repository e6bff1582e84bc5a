# Where the programs find their assets (engine/platform/assets_folder.h).

# Programs in the build tree have no share/ beside them: this file at the top of the build tree
# names the source tree's assets, which they find by looking upwards from their own folder. It is
# never installed, so an installed program does not see the source tree.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/velmora-assets-dir.txt
     CONTENT "${PROJECT_SOURCE_DIR}/assets\n")
