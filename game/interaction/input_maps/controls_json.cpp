// SPDX-License-Identifier: MIT
#include "game/interaction/input_maps/controls.hpp"

namespace Brindlecove {

// The action asset in the input system's JSON form. The map, action and
// binding ids are fixed, so FindAction by id gives the same action in every run.
std::string_view Controls::Json() noexcept {
    // Everything between the json( and )json delimiters is data, so a C++ comment placed inside
    // would become part of the JSON. Bindings name their action by its name, not its id, so
    // renaming an action means changing its bindings in the same map too. Names repeat across
    // maps: Left and Right are in Anagram, MagnetMaze and ChooseCharacter, so a bare name doesn't
    // pick out one action. MagnetCrane's Movement has two 2DVector composites, one for the arrow
    // keys and one for the d-pad, and each header entry is followed directly by its own up, down,
    // left and right parts.
    static constexpr std::string_view kJson = R"json({
    "name": "Controls",
    "maps": [
        {
            "name": "Draw On Anything",
            "id": "1026d44e-116a-494a-95a3-21d7354f44cb",
            "actions": [
                {"name": "Toggle", "type": "Button", "id": "9623dc96-2fd7-4349-bc9a-a5996c0c939f", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Undo", "type": "Button", "id": "bf510857-55a0-471c-b429-0e3a43af34ed", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Reset", "type": "Button", "id": "ef8d6cdd-df45-41db-a594-75e820ee430a", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
            ],
            "bindings": [
                {"name": "", "id": "74bc6cdb-a907-461d-b8a2-dd7e03567299", "path": "<Keyboard>/d", "interactions": "Tap", "processors": "", "groups": "", "action": "Toggle", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "ff2b9fe0-ee9b-4ff7-a4cd-9478e43170f1", "path": "<Gamepad>/rightStickPress", "interactions": "Tap", "processors": "", "groups": "", "action": "Toggle", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "a4c705b8-b929-4e34-a43a-42c830490a4c", "path": "<Keyboard>/u", "interactions": "Tap", "processors": "", "groups": "", "action": "Undo", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "16fd9a40-bfc5-4b9e-a3f5-855ffeee089f", "path": "<Gamepad>/leftShoulder", "interactions": "Tap", "processors": "", "groups": "", "action": "Undo", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "55e2a1c7-fb64-42df-9ea0-c0ff9bdeaf28", "path": "<Keyboard>/w", "interactions": "Tap", "processors": "", "groups": "", "action": "Reset", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "4e95022b-2ba9-4aca-8370-a794423cde8e", "path": "<Gamepad>/rightShoulder", "interactions": "Tap", "processors": "", "groups": "", "action": "Reset", "isComposite": false, "isPartOfComposite": false}
            ]
        },
        {
            "name": "Common",
            "id": "aa3b4a93-5951-4571-bd6d-ae5d37819ae1",
            "actions": [
                {"name": "Cancel", "type": "Button", "id": "95951765-0cfb-4651-ae49-8a27ab2e842f", "expectedControlType": "Button", "processors": "", "interactions": "Tap", "initialStateCheck": false},
                {"name": "Toggle Hints", "type": "Value", "id": "40686038-26dd-4078-bd8a-7383375cd562", "expectedControlType": "Button", "processors": "", "interactions": "Press", "initialStateCheck": true}
            ],
            "bindings": [
                {"name": "", "id": "2f1b24c2-87a3-4b45-a36e-12da103bb1df", "path": "<Keyboard>/escape", "interactions": "", "processors": "", "groups": "", "action": "Cancel", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "5965dcbe-144f-4fb1-a378-be0b2b4986fe", "path": "<Gamepad>/buttonEast", "interactions": "", "processors": "", "groups": "", "action": "Cancel", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "8ae2fdd0-5568-41e5-a435-da81b7c0f061", "path": "<Keyboard>/i", "interactions": "", "processors": "", "groups": "", "action": "Toggle Hints", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "003203da-a0f8-4010-813e-aebb95e992ea", "path": "<Gamepad>/select", "interactions": "", "processors": "", "groups": "", "action": "Toggle Hints", "isComposite": false, "isPartOfComposite": false}
            ]
        },
        {
            "name": "Anagram",
            "id": "5e40c60b-8cd7-4fa1-9f2c-eaef933e86da",
            "actions": [
                {"name": "Up", "type": "Button", "id": "84e13f5a-a0ca-4124-ac82-ac152b2bfaf2", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Right", "type": "Button", "id": "a4c52c5b-774c-481a-9969-5fe5977a263f", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Down", "type": "Button", "id": "6dcc1dcf-4ed2-42c4-9924-d6623b02df98", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Left", "type": "Button", "id": "26eca1ee-618c-44d0-a4d0-eca69d51c76e", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
            ],
            "bindings": [
                {"name": "", "id": "1ec93823-d82d-4a32-b3ef-583f88d10716", "path": "<Keyboard>/upArrow", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "68723151-ca3f-4189-b367-8f5c6bdd1866", "path": "<Gamepad>/dpad/up", "interactions": "", "processors": "", "groups": "", "action": "Up", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "1383e195-d969-4b38-b64a-eceac67234ac", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "96ee9711-3e07-48f3-973c-5ff0ee85edb1", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "a4b81637-d03b-4577-a80c-5a1045723184", "path": "<Keyboard>/downArrow", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "b460f740-f657-4b36-83a4-1fa7c2bee7ba", "path": "<Gamepad>/dpad/down", "interactions": "", "processors": "", "groups": "", "action": "Down", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "4002c0e9-91fb-4bae-a915-2ba9731982b9", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "464474c3-33c5-4e4e-9bb9-3dae3246eaec", "path": "<Gamepad>/dpad/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false}
            ]
        },
        {
            "name": "MagnetCrane",
            "id": "96b091e6-d750-4c57-bf8e-8f6cee4b7dd8",
            "actions": [
                {"name": "Movement", "type": "Value", "id": "aac8a688-b01c-4540-b964-8c202a848b57", "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": true},
                {"name": "SwitchMagnet", "type": "Button", "id": "8d3da514-c5c2-45bd-a4e2-f6585312af2c", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
            ],
            "bindings": [
                {"name": "2D Vector", "id": "e3144fe1-1458-41b6-a82c-60091e4a26af", "path": "2DVector", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": true, "isPartOfComposite": false},
                {"name": "up", "id": "b056b451-7bb4-4959-b0a5-62d93285552c", "path": "<Keyboard>/upArrow", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "down", "id": "43bced2e-8157-4aa7-bbbd-bbc7ed5811b9", "path": "<Keyboard>/downArrow", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "left", "id": "a93e2f49-1ef3-4c5c-ad5f-641eef212d08", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "right", "id": "85371149-6055-4c51-965e-65ee46949895", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "2D Vector", "id": "58415bd0-fde7-4842-b3ca-4f96652d84fd", "path": "2DVector", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": true, "isPartOfComposite": false},
                {"name": "up", "id": "c43b6209-746a-42b3-b180-8f78701c160f", "path": "<Gamepad>/dpad/up", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "down", "id": "976b2206-032e-4be2-a3e4-8273f4872f84", "path": "<Gamepad>/dpad/down", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "left", "id": "3e10a7a0-73cd-43d2-897a-41e02f31dbf8", "path": "<Gamepad>/dpad/left", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "right", "id": "e76fc8e3-f3db-40cd-93ac-ff22f16e3028", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "", "action": "Movement", "isComposite": false, "isPartOfComposite": true},
                {"name": "", "id": "e8de3c92-2f2c-426d-bae4-5b636945fe7b", "path": "<Keyboard>/space", "interactions": "", "processors": "", "groups": "", "action": "SwitchMagnet", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "b216d48d-fc97-40ed-8955-236fe99d5e2f", "path": "<Gamepad>/buttonSouth", "interactions": "", "processors": "", "groups": "", "action": "SwitchMagnet", "isComposite": false, "isPartOfComposite": false}
            ]
        },
        {
            "name": "CatMouse",
            "id": "1abbd849-d182-41af-b22d-205b6809c90f",
            "actions": [
                {"name": "StartLevel", "type": "Button", "id": "7546a9de-02d5-44ff-92d3-89ea5b40ea0f", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "ResetLevel", "type": "Button", "id": "9a41fff4-0af5-4b0a-8458-80bb080636e3", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "ActionA", "type": "Button", "id": "317d0d83-49fe-4166-a5ee-849e01a3783c", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "ActionB", "type": "Button", "id": "faa8e4ac-e254-481b-96ec-f57bfb72681b", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "MoveCursorUp", "type": "Button", "id": "96f39721-5ffb-4eb4-b08d-d5b8f273d522", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "MoveCursorDown", "type": "Button", "id": "544828b7-e7b6-4e05-ab60-16b5ff5a4de7", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "MoveCursorLeft", "type": "Button", "id": "efeba8a8-a347-4fb9-a50f-3ecfa0138aab", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "MoveCursorRight", "type": "Button", "id": "d22eb3c1-a378-4dcd-a6b9-d295fc5c3483", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
            ],
            "bindings": [
                {"name": "", "id": "d43b9c2b-2e14-4aad-ae03-0a6346435454", "path": "<Keyboard>/s", "interactions": "", "processors": "", "groups": "", "action": "StartLevel", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "7e2798b4-ee52-4d7b-985b-838bde668c2f", "path": "<Gamepad>/start", "interactions": "", "processors": "", "groups": "", "action": "StartLevel", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "2054ded8-f99d-49be-8583-44c6952fc0ad", "path": "<Keyboard>/r", "interactions": "", "processors": "", "groups": "", "action": "ResetLevel", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "2db16a7f-4bae-4ab0-83ca-85148b421046", "path": "<Gamepad>/buttonNorth", "interactions": "", "processors": "", "groups": "", "action": "ResetLevel", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "a9f676f4-a3be-4df8-864b-b5850b42672f", "path": "<Keyboard>/upArrow", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorUp", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "3bbeeefb-fb8e-41fd-8f7c-3df992710b2a", "path": "<Gamepad>/dpad/up", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorUp", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "b80275f0-c9ae-4d69-894a-c6313a369e8c", "path": "<Keyboard>/downArrow", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorDown", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "57b68d10-1dca-48f6-8f10-424786d2f2f2", "path": "<Gamepad>/dpad/down", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorDown", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "303438c7-a599-404b-a63c-81f4e53dc3b3", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorLeft", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "4c645791-b64b-49c5-bf97-e740ffc96431", "path": "<Gamepad>/dpad/left", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorLeft", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "f3f65006-87a0-476a-a45d-0398896583f8", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorRight", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "ecda038b-ce33-4d13-984e-248d2148c466", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "", "action": "MoveCursorRight", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "2569d1ba-5c8a-4473-8343-7b096694579d", "path": "<Keyboard>/a", "interactions": "", "processors": "", "groups": "", "action": "ActionA", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "11e8ebeb-7a9f-4402-80cb-1c69d84dec7f", "path": "<Gamepad>/buttonSouth", "interactions": "", "processors": "", "groups": "", "action": "ActionA", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "7a4abc38-2fb9-499a-bdf0-02db7d5feb04", "path": "<Keyboard>/b", "interactions": "", "processors": "", "groups": "", "action": "ActionB", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "54910895-b607-4324-8db1-04c9f89a6762", "path": "<Gamepad>/buttonWest", "interactions": "", "processors": "", "groups": "", "action": "ActionB", "isComposite": false, "isPartOfComposite": false}
            ]
        },
        {
            "name": "MagnetMaze",
            "id": "b806cbe0-3ad4-4ad2-8006-5b6d6552eb84",
            "actions": [
                {"name": "Left", "type": "Button", "id": "1be63320-1162-47e3-a022-6a43e3f52897", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Right", "type": "Button", "id": "b2e18602-fac2-4167-85a8-3adeaa6397da", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
            ],
            "bindings": [
                {"name": "", "id": "4d524217-1433-47a9-924e-ab2b7aeddfc3", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "cdc41290-4c33-4e47-be33-1730d6db5c14", "path": "<Gamepad>/dpad/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "bdb1f8ba-5490-4388-9a47-a88d7b4e9dbc", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "2b399429-4343-4d69-8caf-7700c3b42667", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false}
            ]
        },
        {
            "name": "ChooseCharacter",
            "id": "2bf2fda9-abe7-40ad-a01a-4427f3735b37",
            "actions": [
                {"name": "Left", "type": "Button", "id": "2710ff49-2d96-4a00-9aca-41f11c897f75", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false},
                {"name": "Right", "type": "Button", "id": "80ad46be-b51e-4141-b8a5-ba70341e7ea8", "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": false}
            ],
            "bindings": [
                {"name": "", "id": "5da48962-7f77-46b6-afe1-43c06c7dfe44", "path": "<Keyboard>/leftArrow", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "f06b581f-af1c-4e47-b919-8e1b828eb422", "path": "<Gamepad>/dpad/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "e8b587a8-220f-4f3a-b6f8-ca2e4257c302", "path": "<Joystick>/stick/left", "interactions": "", "processors": "", "groups": "", "action": "Left", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "eb57811b-4fde-480c-93e0-a6512610c192", "path": "<Keyboard>/rightArrow", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "343e730f-05f5-4d48-88db-2d735b701878", "path": "<Gamepad>/dpad/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false},
                {"name": "", "id": "e5b4d597-2729-4b9a-b111-6152557a3a4e", "path": "<Joystick>/stick/right", "interactions": "", "processors": "", "groups": "", "action": "Right", "isComposite": false, "isPartOfComposite": false}
            ]
        }
    ],
    "controlSchemes": []
})json";
    // The view points into a string literal with static storage, so it stays valid for the whole
    // run and callers neither free nor copy it. Its text starts at the opening brace and ends at
    // the closing one, with no newline around them. In this text the two Value actions, Toggle
    // Hints and Movement, set initialStateCheck to true, while the Button actions leave it false.
    // Groups are empty on the bindings and controlSchemes is an empty list, so no binding is tied
    // to a scheme.
    return kJson;
}

} // namespace Brindlecove
