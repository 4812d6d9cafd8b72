/*
 * Registers "kroki template new", which draws the default sketch template into a new document in
 * memory and saves it under the given name, without opening a project database.
 */
#include "cli/sketch_commands.h"

#include <iostream>
#include <memory>
#include <string>

#include "cadhost/cad_host.h"
#include "cadhost/files.h"
#include "sketch/default_template.h"

namespace kroki::cli {

void AddSketchCommands(CLI::App& program) {
  CLI::App* template_command = program.add_subcommand("template", "The sketch template");
  template_command->require_subcommand(1);
  // Shared with the callback, which reads it after this function has returned.
  auto output = std::make_shared<std::string>();
  CLI::App* make = template_command->add_subcommand("new", "Write the default A3 sketch template");
  make->add_option("OUT", *output, "Template drawing (.ncz or .dxf)")->required();
  make->callback([output] {
    const std::string ext = cadhost::FileExtension(*output);
    // Checked first, so a wrong extension is refused before anything is drawn or written.
    if (ext != ".ncz" && ext != ".dxf") throw CLI::ValidationError("OUT", "expected a .ncz or .dxf file");
    cadhost::CadHost host;
    host.NewDocument();
    sketch::DrawDefaultTemplate(host);
    host.SaveDrawingAs(*output);
    std::cout << "Wrote " << *output << "\n";
  });
}

}  // namespace kroki::cli
