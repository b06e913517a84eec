#pragma once
// The document's three faces, for a command that is handed the document
// (TObjectsManager) and reads only the faces it uses: it includes this and
// the faces' own headers (document/ModelEdits.h, document/SceneFollower.h,
// document/CommandServices.h), never document/ObjectsManager.h.
//
//     ElementsCommands::ElementsCommands(TObjectsManager& document, ...)
//         : edits_(EditsOf(document)), services_(ServicesOf(document)) {}

class TCommandServices;
class TModelEdits;
class TObjectsManager;
class TSceneFollower;

TModelEdits& EditsOf(TObjectsManager& document);
TSceneFollower& SceneFollowerOf(TObjectsManager& document);
TCommandServices& ServicesOf(TObjectsManager& document);
