/*
 * Lists the contents of scenes or the registered component classes on standard output, without
 * running a game. Both subcommands store their optional argument in listed_, and an empty listed_
 * means everything. check() passes the options through resolveDataPaths() before run() builds a
 * world from their scene and resource folders.
 */
#include "app/ListingCommand.h"

#include <iostream>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/CommandStatus.h"
#include "app/GameComponents.h"
#include "app/OptionValidators.h"
#include "app/RunOptions.h"
#include "app/SceneListing.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

void ListingCommand::declare(CLI::App& app) {
    tree_ = app.add_subcommand("tree", "Print the object paths of SCENE (default: every scene) with their classes");
    // An empty SCENE is refused because run() could not tell it from a missing one and would print
    // every scene.
    tree_->add_option("SCENE", listed_, "Scene to print")->check(nonEmpty());
    classes_ = app.add_subcommand("classes", "Print the registered classes with their fields and operations");
    classes_->add_option("CLASS", listed_, "Class to print")->check(nonEmpty());
}

bool ListingCommand::chosen() const { return tree_->parsed() || classes_->parsed(); }

int ListingCommand::check() {
    if (std::vector<std::string> error; !resolveDataPaths(opt_, error)) return fail(kExitFailure, error);
    return 0;
}

int ListingCommand::run() {
    std::string error;
    host::World world;
    registerAllComponents(world.types());
    world.scenes().setDirectory(opt_.scenes);
    world.setResources(std::make_unique<host::Resources>(opt_.resources, world.log()));
    if (classes_->parsed()) {
        if (!printClasses(world.types(), listed_, std::cout, error)) return fail(kExitFailure, error);
        return 0;
    }
    const std::vector<std::string> scenes =
        listed_.empty() ? world.scenes().names() : std::vector<std::string>{listed_};
    for (const std::string& scene : scenes) {
        // The heading is printed only when listing every scene; a scene named by the user gets its
        // tree alone.
        if (listed_.empty()) std::cout << host::escapeControlCharacters(scene) << ":\n";
        // The first scene that fails ends the listing, leaving earlier trees already printed.
        if (!printSceneTree(world, scene, std::cout, error)) return fail(kExitFailure, error);
    }
    return 0;
}
