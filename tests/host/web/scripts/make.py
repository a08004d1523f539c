#!/usr/bin/env python3
"""Writes the event scripts beside it that the page must run exactly as `malerik --headless`
does: every tool and its kinds, text in every font, the line and fill settings, and files.
Menu items are clicked at their x on the row; where an item stands over one of the line
below it, the x is chosen to miss that one (a press still held would choose it too)."""
import os
os.chdir(os.path.dirname(os.path.abspath(__file__)))
def item(x): return f"move {x} 473\nwait 15\npress left\nwait 20\nrelease left\nwait 80\n"
def click(x,y): return f"move {x} {y}\nwait 10\npress left\nwait 20\nrelease left\nwait 30\n"
def drag(x0,y0,x1,y1,steps=4):
    s=f"move {x0} {y0}\nwait 10\npress left\nwait 10\n"
    for k in range(1,steps+1):
        s+=f"move {x0+(x1-x0)*k//steps} {y0+(y1-y0)*k//steps}\nwait 8\n"
    return s+"wait 10\nrelease left\nwait 30\n"
def dump(n): return f"dump {n}.dump\n"
def colour(target, k):  # (Farve) opened: Forgrund 100 / Baggrund 200, then swatch k
    xs=[165,201,231,262,290,321,351,381,411,441,471,502,531,561,591,621]
    return item(target)+item(xs[k])+"wait 20\n"
title="key 13\nwait 20\n"
menu=item(20)
files={}
s="# Every drawing tool and each of its kinds, drawn on the Canvas.\n"+title
s+=item(90)+item(90)+drag(60,60,200,120)+item(170)+click(300,80)+click(320,90)+item(363)+colour(100,14)+item(270)+item(100)+drag(330,60,420,110)+menu+dump("pixel")
s+=item(160)+item(110)+drag(50,150,250,200)+item(210)+drag(60,210,200,260,8)+item(363)+colour(100,2)+item(290)+click(300,150)+click(350,250)+click(380,180)+menu
s+=item(160)+item(428)+"type 30\nkey 13\nwait 20\ntype 200\nkey 13\nwait 20\n"+drag(450,150,520,220)+menu+dump("line")
s+=item(250)+item(95)+drag(50,280,150,340)+item(180)+drag(170,280,260,340)+item(255)+drag(280,280,360,340)+item(323)+colour(200,4)+item(180)+drag(380,280,420,330)+menu+dump("rectangle")
s+=item(340)+item(95)+drag(100,380,140,420)+item(180)+drag(200,380,240,410)+item(258)+colour(100,9)+item(322)+drag(300,380,340,420)+item(380)+drag(400,380,440,420)+menu+dump("circle")
s+=item(624)+"wait 40\n"+dump("new")+"wait 20\n"
files["tools.txt"]=s
s="# Text in every font, both directions and every size, Danish letters included.\n"+title
fonts=[45,110,179,254,342]; sizes=[9,51,91,131,171,211,251,291,331,375]
for i,fx in enumerate(fonts):
    s+=item(418)+item(86)+item(fx)+item(162)+item([50,118][i%2])+item(259)+item(sizes[(i*2+1)%10])
    s+=item(419)+"type Hej æøå ÆØÅ!\nwait 20\n"+click(40+i*100,60+i*60)+menu+dump(f"font{i}")
s+=item(418)+item(347)+colour(100,12)+item(259)+item(375)+item(419)+"type Stor\nwait 20\n"+click(300,200)+menu+dump("big")
files["text.txt"]=s
s="# Line styles, thickness, line patterns and fill patterns, each then used.\n"+title
def linesettings(k, x):  # SætLF > Linie type > one of its items > choice
    return item(490)+item(110)+item(k)+item(x)+menu
for st in [119,199,283,45]:
    s+=linesettings(90,st)+item(160)+item(110)+drag(60,60+st//4,400,100+st//4)+menu
s+=linesettings(263,99)+item(250)+item(95)+drag(420,60,600,160)+menu+linesettings(263,45)+dump("line-styles")
s+=item(490)+item(110)+item(170)+item(247)+"type $F0F0\nkey 13\nwait 30\n"+menu+item(160)+item(110)+drag(60,200,600,220)+menu
s+=item(490)+item(110)+item(170)+item(130)+menu+dump("line-pattern")
for j,px in enumerate([9,58,98,137,182,230,275,315,360,400,440,480]):
    s+=item(490)+item(227)+item(99)+item(px)+menu+item(250)+item(180)+drag(20+j*50,260,60+j*50,420)+menu
s+=dump("fill-patterns")
files["settings.txt"]=s
s="# Files: save, a new Canvas, load it back, print and redraw; undo and redo around it.\n"+title
# "(Filer)" clicked quickly, or it would go on to "(Hent)" while held.
quick90="move 90 473\nwait 8\npress left\nwait 1\nrelease left\nwait 80\n"
s+=item(160)+item(110)+drag(100,100,500,400)+drag(100,400,500,100)+menu
s+="wait 20\nundo\nwait 30\nredo\nwait 30\n"
s+=item(560)+quick90+item(145)+"type bild1\nkey 13\nwait 40\n"+menu+dump("saved")
s+=item(624)+"wait 40\n"+dump("new")
s+=item(560)+item(90)+"type bild1\nkey 13\nwait 60\n"+menu+dump("loaded")
s+=item(560)+item(160)+"wait 300\n"+dump("printed")
s+=item(560)+item(290)+"wait 60\n"+dump("redrawn")
s+=item(250)+item(180)+drag(200,200,300,300)+menu+"undo\nwait 30\nundo\nwait 30\n"+dump("undone")
s+=item(560)+item(90)+"type nofile\nkey 13\nwait 60\nkey 32\nwait 30\n"+menu+dump("missing")
s+="move 20 473\nwait 10\npress left\nwait 400\nrelease left\nwait 100\n"
files["files.txt"]=s
for n,t in files.items():
    open(n,'w',encoding='utf-8').write(t)
