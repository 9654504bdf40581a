// quorvin-kb: the commands themselves.
#include "KbCommand.h"

#include "store/Schema.h"

namespace {

int Create(const KbInvocation& call) {
    std::string error;
    if (!CreateKnowledgeBaseFile(call.operands[0], error)) {
        return call.Fail(error);
    }
    return kExitOk;
}

}  // namespace

const std::vector<KbCommand>& KbCommands() {
    static const std::vector<KbCommand> commands = {
        {"create", "PATH", "make an empty knowledge-base file at PATH (an existing file is never replaced)", 1, 1,
         {}, {}, Create},
    };
    return commands;
}
