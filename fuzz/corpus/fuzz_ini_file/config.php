[MAIN]
COUNT=2
DEFAULTACTIVE=1
LOCALMAINDIR=sample

[DB1]
NAME=Sample bathroom
HOST=127.0.0.1:8000
REMOTEPATH=/catalogues/sample/
FILENAME=elements.db
LOCALDIR=bathroom
OFFLINE=0

[ETORDER1]
ITEM1=Baths
ITEM2=Showers
ITEM3=Washbasins
ITEM4=WCs
ITEM5=Bidets
ITEM6=Furniture
ITEM7=Cupboards
ITEM8=Mirrors
ITEM9=Lamps
ITEM10=Radiators
ITEM11=Doors
ITEM12=Windows

[DB2]
NAME=Sample furniture
HOST=127.0.0.1:8000
REMOTEPATH=/catalogues/sample/
FILENAME=elements.db3
LOCALDIR=furniture
OFFLINE=0

[ETORDER2]
ITEM1=Cupboards
ITEM2=Furniture
ITEM3=Washbasins
ITEM4=Mirrors
ITEM5=Lamps

[TILESDB]
NAME=Sample tiles
HOST=127.0.0.1:8000
REMOTEDATAPATH=/tiles/
REMOTEPICTURESPATH=/tiles/pictures/
FILENAME=tiles.db
LOCALDIR=sample-tiles
OFFLINE=0
