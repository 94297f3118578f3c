#!/usr/bin/env python3
"""Writes the game's scene data (content/scenes, content/templates) from the layouts below.

The JSON files are the designer's surface and can be edited by hand; this script is how the
first screens and levels were laid out, and rerunning it rewrites them.
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

NAVY = "#1e2a44"
PANEL = "#2c3e66"
BLUE = "#2f80ed"
GREEN = "#27ae60"
ORANGE = "#f2994a"
RED = "#eb5757"
WHITE = "#ffffff"
GOLD = "#f2c94c"


# --- UI building blocks ------------------------------------------------------------------------

def rect(size, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "sizeDelta": list(size), "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot)}


def stretch():
    return {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def label(name, text, pos=(0, 0), size=(600, 60), font=36, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5)):
    return {"name": name, "position": [pos[0], pos[1], 0],
            "components": [rect(size, anchor), {"type": "Text", "text": text, "fontSize": font, "color": color,
                                                "alignment": align}]}


def image(name, sprite, pos=(0, 0), size=(100, 100), color=WHITE, anchor=(0.5, 0.5), extra=None, active=True):
    img = {"type": "Image", "sprite": sprite, "color": color}
    if extra:
        img.update(extra)
    node = {"name": name, "position": [pos[0], pos[1], 0], "components": [rect(size, anchor), img]}
    if not active:
        node["active"] = False
    return node


def button(name, text, calls, pos=(0, 0), size=(260, 90), color=BLUE, font=34, anchor=(0.5, 0.5), icon=None):
    children = [label("Label", text, size=size, font=font)] if text else []
    if icon:
        children.append(image("Icon", icon, size=(size[1] * 0.6, size[1] * 0.6)))
    return {"name": name, "position": [pos[0], pos[1], 0],
            "components": [rect(size, anchor), {"type": "Image", "sprite": "button", "color": color},
                           {"type": "Button", "onClick": calls}],
            "children": children}


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


def screen(name, screen_name, components=(), children=(), full=True, first=False):
    return {"name": name, "active": False,
            "components": [{"type": "QZScreen", "screenName": screen_name, "fullScreen": full, "firstScreen": first},
                           stretch()] + list(components),
            "children": list(children)}


def backdrop(color=NAVY, alpha=1.0):
    return {"name": "Backdrop", "components": [stretch(), {"type": "Image", "color": hex_alpha(color, alpha)}]}


def hex_alpha(color, alpha):
    return color + "%02x" % int(alpha * 255)


def feedback():
    """Button sound and medium haptic, as every button of the game gives."""
    return [call("Sound", "QZSoundManager", "Play", 1), call("Vibrations", "QZVibrationsManager", "MediumImpact")]


# --- Managers kept across scenes -----------------------------------------------------------------

def level(mode, seconds, sprite, text):
    return {"type": mode, "levelTime": seconds, "objectiveSprite": sprite, "levelDescription": text}


CATALOGUE = {
    "pcLevels": [
        level("PC", 45, "icon_boot", "The office PC will not start. Switch it on and watch it boot."),
        level("PC", 50, "icon_ram", "The PC freezes all the time. Check the memory and restart it."),
        level("PC", 60, "icon_virus", "Pop-ups everywhere! Run a virus scan and restart the PC."),
    ],
    "laptopLevels": [level("LAPTOP", 50, "icon_laptop", "A laptop that overheats. Clean the fan and test it.")],
    "mobileLevels": [level("MOBILE", 40, "icon_phone", "A phone with a cracked screen. Fit a new one.")],
}

SOUNDS = [
    {"type": "BUTTON", "clips": ["button", "button_alt"], "volume": 0.8},
    {"type": "Fail", "clips": ["coin"], "volume": 0.9},
    {"type": "Win", "clips": ["win"]},
    {"type": "Pick", "clips": ["pick", "pick_alt"]},
    {"type": "Drag", "clips": ["drag"], "volume": 0.7},
]


def managers(music):
    return [
        {"name": "AppData", "components": [{"type": "AppDataManager"}]},
        {"name": "Progress", "components": [dict({"type": "LevelsManager"},
                                                 **CATALOGUE)]},
        {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "QZSoundManager", "sounds": SOUNDS}]},
        {"name": "Music", "components": [{"type": "AudioSource", "clip": music, "loop": True, "playOnAwake": True,
                                          "volume": 0.5}, {"type": "QZMusicManager"}]},
        {"name": "Rate", "components": [{"type": "QZRateManager"}]},
        {"name": "Ads", "components": [{"type": "QZAdsManager"}, {"type": "QZKorvoAdsImplementation", "bannerPosition": "BottomCenter"}]},
        {"name": "Startup", "components": [{"type": "AttPermissionRequest"}]},
    ]


def scene_services(title, top_bar=True):
    cover_clip = {"name": "Cover", "parameter": "start", "length": 2,
                  "tracks": [{"path": "Cover", "property": "Active", "keys": [{"time": 0, "value": [1, 0, 0]}]}]}
    bars = [] if not top_bar else [
        {"name": "Bars", "components": [{"type": "Canvas", "sortingOrder": 5}],
         "children": [{"name": "TopBar", "components": [stretch(), {"type": "TopBar", "text_Title": "./Title",
                                                                    "buttonBack": "./Back"}],
                       "children": [image("Strip", "white", pos=(0, -35), size=(1280, 70), color=hex_alpha(NAVY, 0.85),
                                          anchor=(0.5, 1)),
                                    label("Title", title, pos=(0, -35), size=(800, 60), font=34, anchor=(0.5, 1)),
                                    button("Back", "", [call("Bars/TopBar", "TopBar", "Button_BackClicked")],
                                           pos=(60, -35), size=(90, 56), anchor=(0, 1), icon="back")]}]}]
    return bars + [
        {"name": "GUI", "components": [{"type": "GUIManager"}]},
        {"name": "Vibrations", "components": [{"type": "QZVibrationsManager"}]},
        {"name": "Transition", "components": [{"type": "Canvas", "sortingOrder": 10},
                                               {"type": "Animator", "realtime": True,
                                                "parameters": [{"name": "start", "type": "Trigger"}],
                                                "clips": [cover_clip]},
                                               {"type": "QZSceneLoader"}],
         "children": [{"name": "Cover", "active": False,
                       "components": [stretch(), {"type": "Image", "color": hex_alpha(NAVY, 0.92)}],
                       "children": [label("Loading", "LOADING...", font=44)]}]},
    ]


# --- The workshop in 3D --------------------------------------------------------------------------

def box(name, pos, scale, color, mesh="Cube", emissive=False, active=True, rotation=(0, 0, 0)):
    node = {"name": name, "position": list(pos), "rotation": list(rotation), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "mesh": mesh,
                            "materials": [{"color": color, "emissive": emissive}]}]}
    if not active:
        node["active"] = False
    return node


def workshop():
    return [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.3, -4.6], "rotation": [14, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 55, "backgroundColor": "#26344f"}, {"type": "AudioListener"}]},
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "intensity": 1.0, "ambient": [0.42, 0.44, 0.52, 1]}]},
        {"name": "Workshop", "children": [
            box("Floor", (0, 0, 0), (1, 1, 1), "#59647f", mesh="Plane"),
            box("BackWall", (0, 2.5, 3), (12, 5, 0.2), "#34405e"),
            box("Desk", (0, 0.75, 0.4), (3.2, 0.1, 1.5), "#a0764a"),
            box("LegL", (-1.45, 0.37, 0.4), (0.12, 0.75, 1.3), "#7a5634"),
            box("LegR", (1.45, 0.37, 0.4), (0.12, 0.75, 1.3), "#7a5634"),
            box("Lamp", (1.3, 1.2, 0.8), (0.12, 0.8, 0.12), "#cfd6e6", mesh="Cylinder"),
            box("Plant", (-1.35, 0.95, 0.9), (0.3, 0.3, 0.3), "#3fa34d", mesh="Sphere"),
        ]},
    ]


def device(name):
    """A PC on the desk; tasks switch its parts on and off."""
    return {"name": name, "children": [
        box("Tower", (-0.9, 1.32, 0.5), (0.45, 1.05, 0.95), "#3a3f4b"),
        box("Monitor", (0.35, 1.4, 0.6), (1.3, 0.8, 0.08), "#1d2129"),
        box("Stand", (0.35, 0.95, 0.62), (0.1, 0.3, 0.1), "#1d2129"),
        box("ScreenOff", (0.35, 1.4, 0.555), (1.2, 0.7, 0.01), "#0c0f14"),
        box("Keyboard", (0.3, 0.82, 0.05), (0.9, 0.04, 0.3), "#2b2f38"),
    ]}


# --- Levels ----------------------------------------------------------------------------------------

def task(obj, objective="", **flags):
    t = {"taskObject": obj}
    if objective:
        t["taskObjective"] = objective
        t["canShowTextBar"] = True
    t.update(flags)
    return t


# What the device shows while a step runs: its screen colour and whether the power light is on.
LOOKS = {
    "off": (None, False), "boot": ("#2d9cdb", True), "desktop": ("#6fcf97", True), "frozen": ("#9b51e0", True),
    "scan": ("#f2c94c", True), "alert": ("#eb5757", True), "hot": ("#f2994a", True), "dark": (None, False),
}


def look(name, kind):
    screen_colour, powered = LOOKS[kind]
    parts = []
    if powered:
        parts.append(box("PowerLight", (-0.9, 1.62, 0.02), (0.06, 0.06, 0.02), "#2ecc71", emissive=True))
    if screen_colour:
        parts.append(box("Screen", (0.35, 1.4, 0.55), (1.2, 0.7, 0.01), screen_colour, emissive=True))
    return {"name": name, "active": False, "children": parts}


def level_object(name, steps):
    """A level object with its task sequencer. Each step shows its own look of the device and
    hides the look of the step before (`canDisbalePreviousTask`)."""
    path = "Levels/" + name
    tasks = []
    for i, (objective, kind, flags) in enumerate(steps):
        t = task("%s/Step%d" % (path, i), objective, **flags)
        if i > 0:
            t["canDisbalePreviousTask"] = True
        tasks.append(t)
    return {"name": name, "active": False,
            "components": [{"type": "LevelHandler", "playerPosition": path, "currentTask": tasks}],
            "children": [look("Step%d" % i, kind) for i, (_, kind, _) in enumerate(steps)]}


def levels():
    wait = lambda s: {"canGotoNextPointWithDelay": True, "nextPointDelay": s}
    done = {"canLevelComplete": True, "levelComleteDelay": 0.6}
    return {"name": "Levels", "children": [
        level_object("PC0", [("Press POWER ON to switch the PC on", "off", {}),
                             ("The PC is booting...", "boot", wait(2.5)),
                             ("Press OK once the desktop shows", "desktop", {}),
                             ("", "desktop", done)]),
        level_object("PC1", [("Press POWER ON to test the PC", "frozen", {}),
                             ("Checking the memory...", "scan", wait(3)),
                             ("Press OK to restart the PC", "alert", {}),
                             ("Restarting...", "boot", wait(2)),
                             ("", "desktop", done)]),
        level_object("PC2", [("Press POWER ON to start the scan", "alert", {}),
                             ("Scanning for viruses...", "scan", wait(4)),
                             ("Press OK to remove the threats", "alert", {}),
                             ("Press POWER ON to restart", "dark", {}),
                             ("", "desktop", done)]),
        level_object("LAPTOP0", [("Press POWER ON to test the laptop", "hot", {}),
                                 ("Cleaning the fan...", "scan", wait(3)),
                                 ("Press OK when it runs cool", "desktop", {}),
                                 ("", "desktop", done)]),
        level_object("MOBILE0", [("Press OK to fit the new screen", "dark", {}),
                                 ("Sealing the case...", "scan", wait(2.5)),
                                 ("Press POWER ON to start the phone", "dark", {}),
                                 ("", "desktop", done)]),
    ]}


# --- Gameplay screens ---------------------------------------------------------------------------------

C = "Canvas/"


def hud():
    h = C + "HUD"
    objective = image("Objective", "panel", size=(760, 440), color=PANEL, active=False)
    objective["children"] = [
        label("Heading", "YOUR JOB", pos=(0, 170), font=40, color=GOLD),
        image("Icon", "icon_pc", pos=(-230, 20), size=(200, 200)),
        label("Description", "", pos=(110, 20), size=(430, 220), font=30, align="MiddleLeft"),
        button("Close", "START", [call(h, "Screen_GameplayHUD", "Button_ObjectiveCloseClicked")], pos=(0, -160),
               color=GREEN),
    ]
    text_bar = image("TextBar", "panel", pos=(0, 420), size=(900, 90), color=hex_alpha(NAVY, 0.9))
    text_bar["children"] = [label("Text", "", size=(860, 80), font=32)]
    timer = {"name": "Timer", "position": [0, -40, 0],
             "components": [rect((300, 60), (0.5, 1)), {"type": "Text", "text": "00:00:00", "fontSize": 44},
                            {"type": "AudioSource", "clip": "timer_alert", "loop": True}]}
    return screen("HUD", "Hud", [{"type": "Screen_GameplayHUD", "text_levelNumber": "./LevelNumber",
                                  "text_levelTimer": "./Timer", "image_timeFillBar": "./FillBar/Fill",
                                  "image_InstructionPanel": "./TextBar", "text_Instructions": "./TextBar/Text",
                                  "panel_Objective": "./Objective", "image_ObjectiveIcon": "./Objective/Icon",
                                  "text_ObjectiveText": "./Objective/Description",
                                  "position_Instruction_In": [0, 420, 0], "position_Instruction_Out": [0, 230, 0]}],
                  [label("LevelNumber", "", pos=(120, -40), size=(240, 60), font=36, anchor=(0, 1)),
                   timer,
                   {"name": "FillBar", "position": [0, -85, 0],
                    "components": [rect((420, 22), (0.5, 1)), {"type": "Image", "sprite": "white", "color": "#00000066"}],
                    "children": [{"name": "Fill", "components": [stretch(), {"type": "Image", "sprite": "white",
                                                                             "color": GREEN, "imageType": "Filled"}]}]},
                   text_bar,
                   button("PCOn", "POWER ON", [call(h, "Screen_GameplayHUD", "Button_PCOnClicked")],
                          pos=(-170, 150), color=ORANGE, anchor=(1, 0)),
                   button("Ok", "OK", [call(h, "Screen_GameplayHUD", "Button_OkClicked")], pos=(-440, 150),
                          size=(200, 90), color=GREEN, anchor=(1, 0)),
                   dict(button("Pause", "", [call(h, "Screen_GameplayHUD", "Button_PauseClicked")], pos=(-60, -50),
                               size=(80, 80), color=PANEL, anchor=(1, 1)),
                        children=[image("Icon", "pause", size=(56, 56))]),
                   objective])


def star_row():
    stars = []
    for i, x in enumerate((-130, 0, 130)):
        stars.append(image("Empty%d" % (i + 1), "star_empty", pos=(x, 150), size=(110, 110)))
    for i, x in enumerate((-130, 0, 130)):
        s = image("Star%d" % (i + 1), "star_full", pos=(x, 150), size=(110, 110), active=False)
        s["scale"] = [0, 0, 0]
        stars.append(s)
    return {"name": "Stars", "children": stars}


def win():
    w = C + "Win"
    return screen("Win", "Win", [{"type": "Screen_LevelWin", "titleName": "LEVEL COMPLETE",
                                  "text_coinsGained": "./Coins", "image_BackGround": "./Celebration",
                                  "image_Mission": "./Mission",
                                  "image_starFill": ["./Stars/Star1", "./Stars/Star2", "./Stars/Star3"],
                                  "text_currentTime": "./CurrentTime", "text_bestTime": "./BestTime",
                                  "buttonNewRecord": "./NewRecord"}],
                  [backdrop(NAVY, 0.88),
                   image("Celebration", "glow", size=(900, 900), color=hex_alpha(GOLD, 0.35), active=False),
                   image("Mission", "icon_pc", pos=(0, 150), size=(160, 160)),
                   star_row(),
                   label("Coins", "", pos=(0, 40), font=44, color=GOLD),
                   label("TimeLeft", "TIME LEFT", pos=(-110, -25), size=(240, 40), font=28, color="#d6e2ff",
                         align="MiddleRight"),
                   label("CurrentTime", "", pos=(90, -25), size=(200, 40), font=30, align="MiddleLeft"),
                   label("Best", "BEST", pos=(-110, -65), size=(240, 40), font=28, color="#d6e2ff", align="MiddleRight"),
                   label("BestTime", "", pos=(90, -65), size=(200, 40), font=30, align="MiddleLeft"),
                   dict(label("NewRecord", "NEW RECORD!", pos=(300, -45), size=(260, 50), font=30, color=ORANGE),
                        active=False),
                   button("Restart", "RETRY", [call(w, "Screen_LevelWin", "Button_RestartClicked")], pos=(-300, -220),
                          color=PANEL),
                   button("Next", "NEXT", [call(w, "Screen_LevelWin", "Button_NextLevelClicked")], pos=(0, -220),
                          color=GREEN),
                   button("Home", "HOME", [call(w, "Screen_LevelWin", "Button_HomeClicked")], pos=(300, -220),
                          color=PANEL)])


def lose():
    f = C + "Lose"
    return screen("Lose", "Lose", [{"type": "Screen_LevelFailed", "titleName": "OUT OF TIME",
                                    "image_BackGround": "./Gloom", "image_Mission": "./Mission"}],
                  [backdrop(NAVY, 0.9),
                   image("Gloom", "glow", size=(800, 800), color=hex_alpha(RED, 0.25), active=False),
                   image("Mission", "icon_pc", pos=(0, 140), size=(160, 160)),
                   label("Message", "The customer is still waiting...", pos=(0, 20), font=36),
                   button("WatchVideo", "WATCH VIDEO: +TIME", [call(f, "Screen_LevelFailed", "Button_WatchVideoClicked")],
                          pos=(0, -90), size=(440, 90), color=ORANGE),
                   button("Restart", "RETRY", [call(f, "Screen_LevelFailed", "Button_RestartClicked")], pos=(-160, -220),
                          color=PANEL),
                   button("Home", "HOME", [call(f, "Screen_LevelFailed", "Button_HomeClicked")], pos=(160, -220),
                          color=PANEL)])


def revive():
    r = C + "Revive"
    return screen("Revive", "Revive", [{"type": "Screen_Revive", "button_noThanks": "./NoThanks",
                                        "text_reviveCurrencyCost": "./Currency/Cost"}],
                  [backdrop(NAVY, 0.9),
                   label("Heading", "TIME IS UP!", pos=(0, 200), font=56, color=GOLD),
                   label("Offer", "Keep repairing with the full time again?", pos=(0, 110), size=(900, 60), font=34),
                   dict(button("Currency", "", [call(r, "Screen_Revive", "Button_ReviveFromCurrencyClicked")],
                               pos=(-200, -20), size=(320, 110), color=GREEN),
                        children=[image("Coin", "coin", pos=(-90, 0), size=(64, 64)),
                                  label("Cost", "", pos=(30, 0), size=(200, 60), font=40)]),
                   button("Video", "WATCH VIDEO", [call(r, "Screen_Revive", "Button_ReviveFromVideoAdClicked")],
                          pos=(200, -20), size=(320, 110), color=ORANGE),
                   dict(button("NoThanks", "NO THANKS", [call(r, "Screen_Revive", "Button_NoThanksClicked")],
                               pos=(0, -200), size=(300, 70), color=PANEL, font=28), active=False)])


def rating():
    p = C + "Rating"
    stars = [dict(button("Star%d" % i, "", [call(p, "Screen_RatingPopUp", "Button_StarClicked", i)],
                         pos=(-240 + 120 * (i - 1), 30), size=(100, 100), color="#00000000"),
                  children=[image("Image", "star_empty", size=(96, 96))]) for i in range(1, 6)]
    panel = image("Panel", "panel", size=(760, 460), color=PANEL)
    panel["children"] = [label("Question", "Enjoying FixBench? Rate us!", pos=(0, 160), font=38)] + stars + [
        button("NotNow", "NOT NOW", [call(p, "Screen_RatingPopUp", "Button_NotNowClicked")], pos=(-150, -150),
               color=NAVY),
        button("Submit", "SUBMIT", [call(p, "Screen_RatingPopUp", "Button_SubmitClicked")], pos=(150, -150),
               color=GREEN)]
    return screen("Rating", "RatingPopUp",
                  [{"type": "Screen_RatingPopUp", "starEmpty": "star_empty", "starFull": "star_full",
                    "stars": ["./Panel/Star%d/Image" % i for i in range(1, 6)]}],
                  [backdrop(NAVY, 0.6), panel], full=False)


def game_loader():
    g = C + "GameLoader"
    return screen("GameLoader", "GameLoader", [{"type": "Screen_GameLoader", "titleName": "PLEASE WAIT"}],
                  [backdrop(NAVY, 0.7), label("Text", "An ad is coming up...", font=40),
                   button("Later", "CONTINUE", [call(g, "Screen_GameLoader", "LaterBtnClicked")], pos=(0, -150))],
                  full=False)


def pause():
    ps = C + "Pause"
    panel = image("Panel", "panel", size=(600, 460), color=PANEL)
    panel["children"] = [label("Heading", "PAUSED", pos=(0, 160), font=56, color=GOLD),
                         button("Resume", "RESUME", [call(ps, "Screen_Pause", "Button_ResumeClicked")], pos=(0, 50),
                                size=(320, 90), color=GREEN),
                         button("Restart", "RESTART", [call(ps, "Screen_Pause", "Button_RestartClicked")],
                                pos=(0, -60), size=(320, 90), color=BLUE),
                         button("Home", "HOME", [call(ps, "Screen_Pause", "Button_HomeClicked")], pos=(0, -170),
                                size=(320, 90), color=PANEL)]
    return screen("Pause", "Pause", [{"type": "Screen_Pause", "titleName": "PAUSED"}],
                  [backdrop(NAVY, 0.75), panel])


def gameplay():
    confetti = {"name": "Confetti", "active": False, "position": [0, 2.8, 0.3],
                "components": [{"type": "ParticleEffect", "color": [1, 0.85, 0.3, 1], "colorEnd": [1, 0.3, 0.6, 0],
                                "rate": 120, "lifetime": 1.6, "speed": 3, "size": 0.06, "spread": 60,
                                "gravity": -4}]}
    canvas = {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        screen("Start", "HudStart", first=True), hud(), pause(), win(), lose(), revive(), rating(), game_loader()]}
    game = {"name": "Game", "components": [{"type": "GameManager", "confitiParticle": "Confetti",
                                             "pc_LevelPrefabs": ["Levels/PC0", "Levels/PC1", "Levels/PC2"],
                                             "laptop_LevelPrefabs": ["Levels/LAPTOP0"],
                                             "mobile_LevelPrefabs": ["Levels/MOBILE0"]}]}
    return {"objects": managers("music_game") + workshop() + [device("PC"), confetti, canvas, game, levels()]
            + scene_services("")}


def toggle(name, op, screen_path, pos, icon):
    """A round button whose first child is the icon the screen swaps between on and off."""
    b = button(name, "", [call(screen_path, "Screen_Main", op)], pos=pos, size=(96, 96), color=PANEL)
    b["children"] = [image("Icon", icon, size=(64, 64))]
    return b


def slider(name, pos, target, op):
    return {"name": name, "position": [pos[0], pos[1], 0],
            "components": [rect((420, 40)), {"type": "Image", "sprite": "white", "color": "#00000055"},
                           {"type": "Slider", "fillRect": "./Fill", "handleRect": "./Handle",
                            "onValueChanged": [call(target, "Screen_Settings", op)]}],
            "children": [{"name": "Fill", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                          "sizeDelta": [0, 0]},
                                                         {"type": "Image", "sprite": "white", "color": BLUE}]},
                         {"name": "Handle", "components": [rect((44, 56)), {"type": "Image", "sprite": "circle",
                                                                             "color": WHITE}]}]}


def settings_screen():
    st = C + "Settings"
    def small(name, text, op, pos, color=PANEL):
        return button(name, text, [call(st, "Screen_Settings", op)], pos=pos, size=(70, 70), color=color, font=40)
    panel = image("Panel", "panel", size=(900, 560), color=PANEL)
    panel["children"] = [
        label("SoundLabel", "SOUND", pos=(-330, 150), size=(180, 50), font=30, align="MiddleLeft"),
        small("SoundMinus", "-", "Button_SoundClicked_Negtive", (-190, 150)),
        slider("SoundSlider", (60, 150), st, "SetValueOfSound"),
        small("SoundPlus", "+", "Button_SoundClicked_Plus", (310, 150)),
        image("SoundIcon", "sound_on", pos=(390, 150), size=(56, 56)),
        label("MusicLabel", "MUSIC", pos=(-330, 50), size=(180, 50), font=30, align="MiddleLeft"),
        small("MusicMinus", "-", "Button_MusicClicked_Negtive", (-190, 50)),
        slider("MusicSlider", (60, 50), st, "SetValueOfMusic"),
        small("MusicPlus", "+", "Button_MusicClicked_Plus", (310, 50)),
        label("VibrationLabel", "VIBRATION", pos=(-330, -50), size=(200, 50), font=30, align="MiddleLeft"),
        dict(button("VibrationOn", "ON", [call(st, "Screen_Settings", "Button_VibrationOnClicked")], pos=(-60, -50),
                    size=(150, 70), color=GREEN),
             children=[label("Label", "ON", size=(150, 70), font=30),
                       image("Selected", "white", pos=(0, -40), size=(120, 6), color=WHITE)]),
        dict(button("VibrationOff", "OFF", [call(st, "Screen_Settings", "Button_VibrationOffClicked")], pos=(110, -50),
                    size=(150, 70), color=RED),
             children=[label("Label", "OFF", size=(150, 70), font=30),
                       image("Selected", "white", pos=(0, -40), size=(120, 6), color=WHITE)]),
        button("Privacy", "PRIVACY", [call(st, "Screen_Settings", "Button_PrivacyClicked")], pos=(-260, -170),
               size=(220, 70), color=NAVY, font=26),
        button("MoreGames", "MORE GAMES", [call(st, "Screen_Settings", "Button_MoreGameClicked")], pos=(0, -170),
               size=(220, 70), color=NAVY, font=26),
        button("RateUs", "RATE US", [call(st, "Screen_Settings", "Button_RateUsClicked")], pos=(260, -170),
               size=(220, 70), color=NAVY, font=26),
        button("Close", "CLOSE", [call(st, "Screen_Settings", "Button_CloseClicked")], pos=(0, -250), size=(240, 70),
               color=GREEN, font=30),
    ]
    P = "./Panel/"
    return screen("Settings", "Settings", [{"type": "Screen_Settings", "titleName": "SETTINGS",
                                            "soundSlider": P + "SoundSlider", "musicSlider": P + "MusicSlider",
                                            "imageSoundProgress": P + "SoundSlider/Fill",
                                            "imageMusicProgress": P + "MusicSlider/Fill",
                                            "button_sound": P + "SoundIcon", "sprite_soundOn": "sound_on",
                                            "sprite_soundOff": "sound_off",
                                            "image_vibrationOn": P + "VibrationOn/Selected",
                                            "image_vibrationOff": P + "VibrationOff/Selected"}],
                  [backdrop(NAVY, 0.85), panel], full=False)


def mode_select():
    m = C + "ModeSelect"
    def mode(name, op, number, icon, pos, text):
        b = button(name, "", [call(m, "Screen_ModeSelect", op, number)], pos=pos, size=(300, 340), color=PANEL)
        b["children"] = [image("Hover", "panel", size=(320, 360), color=hex_alpha(GOLD, 0.5), active=False),
                         image("Icon", icon, pos=(0, 30), size=(220, 220)), label("Label", text, pos=(0, -130), font=36)]
        return b
    return screen("ModeSelect", "ModeSelect", [{"type": "Screen_ModeSelect", "titleName": "CHOOSE A DEVICE",
                                                "hoverImage": ["./PC/Hover", "./Mobile/Hover", "./Laptop/Hover"]}],
                  [backdrop(NAVY, 0.8),
                   mode("PC", "Button_PCModeClicked", 0, "icon_pc", (-360, 20), "PC"),
                   mode("Mobile", "Button_MobileModeClicked", 1, "icon_phone", (0, 20), "PHONE"),
                   mode("Laptop", "Button_LaptopModeClicked", 2, "icon_laptop", (360, 20), "LAPTOP"),
                   button("Continue", "CONTINUE", [call(m, "Screen_ModeSelect", "ModeSelect")], pos=(0, -260),
                          size=(300, 80), color=GREEN)])


def level_select():
    l = C + "LevelSelect"
    # The level pages go in as the screen's first child, so the screen's own image is the backdrop.
    return screen("LevelSelect", "LevelSelect", [{"type": "Image", "color": hex_alpha(NAVY, 0.8)},
                                                 {"type": "Screen_LevelSelect", "titleName": "SELECT LEVEL",
                                                  "levelPageItem": "LevelPage", "levelItem": "LevelItem",
                                                  "scrollSnapPrefab": "LevelScroll", "pageSize": 5}],
                  [button("LetsGo", "PLAY NEXT", [call(l, "Screen_LevelSelect", "Button_LetsGoClicked")],
                          pos=(160, -240), size=(280, 80), color=GREEN),
                   button("Back", "BACK", [call(l, "Screen_LevelSelect", "Button_BackClicked")], pos=(-160, -240),
                          size=(220, 80), color=PANEL)])


def level_templates():
    arrow = lambda name, op, x, icon: dict(button(name, "", [call("LevelScroll", "ScrollSnap", op)], pos=(x, 0),
                                                  size=(80, 120), color=hex_alpha(PANEL, 0.9)),
                                           children=[image("Icon", icon, size=(60, 60))])
    scroll = {"object": {"name": "LevelScroll", "position": [0, 20, 0],
                         "components": [rect((1280, 420)), {"type": "ScrollSnap", "content": "./Viewport/Content",
                                                            "pageWidth": 1280}],
                         "children": [{"name": "Viewport", "components": [rect((1280, 420))],
                                       "children": [{"name": "Content", "components": [rect((1280, 420))]}]},
                                      arrow("Previous", "PreviousScreen", -590, "arrow_left"),
                                      arrow("Next", "NextScreen", 590, "arrow_right")]}}
    page = {"object": {"name": "Page", "components": [rect((1100, 400)),
                                                       {"type": "GridLayout", "cellSize": [200, 300],
                                                        "spacing": [20, 20], "columns": 5}]}}
    stars = [image("Star%d" % i, "star_full", pos=(-60 + 60 * (i - 1), -118), size=(52, 52), active=False)
             for i in (1, 2, 3)]
    icon = image("Image_Icon", "icon_pc", pos=(0, 40), size=(256, 256))
    icon["scale"] = [0.5, 0.5, 1]
    item = {"object": {"name": "LevelItem",
                       "components": [rect((200, 300)), {"type": "Image", "sprite": "panel", "color": PANEL},
                                      {"type": "Button"},
                                      {"type": "StarHandler",
                                       "image_showingStars": ["./Stars/Star1", "./Stars/Star2", "./Stars/Star3"]}],
                       "children": [label("Text_LevelNumber", "", pos=(0, 118), size=(190, 40), font=28, color=GOLD),
                                    icon,
                                    label("Text_LevelSummary", "", pos=(0, -60), size=(180, 80), font=16),
                                    {"name": "Stars", "children": [
                                        image("Empty%d" % i, "star_empty", pos=(-60 + 60 * (i - 1), -118), size=(52, 52))
                                        for i in (1, 2, 3)] + stars},
                                    image("Image_Lock", "lock", pos=(0, 40), size=(96, 96), active=False)]}}
    return {"LevelScroll": scroll, "LevelPage": page, "LevelItem": item}


def main_menu():
    mm = C + "Main"
    menu = screen("Main", "Main", [{"type": "Screen_Main", "titleName": "", "button_sound": "./Sound",
                                    "button_Music": "./Music", "button_vibration": "./Vibration",
                                    "sprite_soundOn": "sound_on", "sprite_soundOff": "sound_off",
                                    "sprite_MusicOn": "music_on", "sprite_MusicOff": "music_off",
                                    "sprite_vibrationOn": "vibration_on", "sprite_vibrationOff": "vibration_off"}], [
        image("Shade", "panel", pos=(0, 40), size=(980, 520), color=hex_alpha(NAVY, 0.72)),
        image("Logo", "logo", pos=(0, 170), size=(420, 210)),
        label("Title", "FIXBENCH", pos=(0, 20), font=84, color=WHITE),
        label("Tagline", "Repair PCs, laptops and phones against the clock", pos=(0, -45), size=(900, 50), font=30,
              color="#d6e2ff"),
        button("Play", "PLAY", [call(mm, "Screen_Main", "Button_PlayClicked")], pos=(0, -170), size=(320, 110),
               color=GREEN, font=48),
        toggle("Sound", "Button_SoundOnClicked", mm, (-580, -300), "sound_on"),
        toggle("Music", "Button_MusicOnClicked", mm, (-470, -300), "music_on"),
        toggle("Vibration", "Button_VibrationOnClicked", mm, (-360, -300), "vibration_on"),
        dict(button("Settings", "", [call(mm, "Screen_Main", "Button_SettingClicked")], pos=(580, -300),
                    size=(96, 96), color=PANEL), children=[image("Icon", "settings", size=(64, 64))]),
        button("MoreGames", "MORE GAMES", [call(mm, "Screen_Main", "Button_MoreGameClicked")], pos=(380, -300),
               size=(240, 80), color=PANEL, font=26),
        button("Privacy", "PRIVACY", [call(mm, "Screen_Main", "Button_PrivacyPolicyClicked")], pos=(150, -300),
               size=(180, 80), color=PANEL, font=26),
    ], first=True)
    canvas = {"name": "Canvas", "components": [{"type": "Canvas"}],
              "children": [menu, mode_select(), level_select(), settings_screen()]}
    return {"objects": managers("music_menu") + workshop() + [device("PC"), canvas] + scene_services("")}


def write(path, data):
    with open(path, "w") as out:
        json.dump(data, out, indent=1)
        out.write("\n")


def main():
    os.makedirs(os.path.join(ROOT, "scenes"), exist_ok=True)
    write(os.path.join(ROOT, "scenes", "MainMenu.json"), main_menu())
    write(os.path.join(ROOT, "scenes", "GamePlay.json"), gameplay())
    os.makedirs(os.path.join(ROOT, "templates"), exist_ok=True)
    for name, data in level_templates().items():
        write(os.path.join(ROOT, "templates", name + ".json"), data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
